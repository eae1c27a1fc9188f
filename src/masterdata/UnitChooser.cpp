/*
 * Trading-unit chooser built on MasterChooser. unitChooserConfig gives the base its names,
 * messages and sixteen grid columns, and the constructor calls start once the base is built. The
 * base then calls query to list rows, takeChoice to copy the confirmed row into choice_, and
 * runNewRecordDialog for "新增". pick wraps a whole modal run and returns the choice only when one
 * was confirmed.
 */
#include "masterdata/UnitChooser.h"

#include "engine/data/Tdm.h"
#include "forms/base/InputDialogs.h"
#include "forms/base/QueryModel.h"
#include "masterdata/EditCustomDialog.h"
#include "engine/masterdata/TradingUnits.h"

namespace qm::ui {

namespace {

// The values follow Config's order: object name, caption, layout name, class table, empty message,
// failure prefix, then the grid columns in display order.
MasterChooser::Config unitChooserConfig() {
  return {QStringLiteral("TfrmSelectCustom"),
          QStringLiteral("往来单位选择"),
          QStringLiteral("frmSelectCustom"),
          QStringLiteral("ZlCustomClass"),
          QStringLiteral("没有客户信息。"),
          QStringLiteral("错误提示："),
          {{"CUSCODE", "编码"},
           {"CUSNAME", "名称"},
           {"CUSADDR", "联系地址"},
           {"CUSPHONE", "电话"},
           {"CUSEMAIL", "邮箱"},
           {"CUSURL", "网站"},
           {"CUSFAX", "传真"},
           {"CUSNOTE", "备注说明"},
           {"CUSBANK", "开户行"},
           {"CUSACCNO", "开户帐号"},
           {"CUSTAXNO", "税号"},
           {"CUSSTATE", "使用状态"},
           {"INPUTDATE", "录入时间"},
           {"LASTDATE", "最后修改时间"},
           {"CUSMAN", "联系人"},
           {"IMCODE", "拼音简码"}}};
}

// Returns an empty Money when the field is not among the query's columns, when the row is shorter
// than that index, or when the cell holds something other than Money.
Money moneyCell(const data::Row& row, const QueryModel& model, const QString& field) {
  const int c = model.columnOf(field);
  if (c < 0 || c >= static_cast<int>(row.size())) return {};
  if (const auto* m = std::get_if<Money>(&row[static_cast<size_t>(c)])) return *m;
  return {};
}

}  // namespace

TfrmSelectCustom::TfrmSelectCustom(data::Tdm& dm, QWidget* parent, const QString& searchText)
    : MasterChooser(dm, unitChooserConfig(), parent) {
  // start is called here rather than in the base constructor because it calls the virtual query,
  // which reaches this override only once this object is built.
  start(searchText);
}

TfrmSelectCustom::~TfrmSelectCustom() = default;

std::optional<CustomChoice> TfrmSelectCustom::pick(data::Tdm& dm, QWidget* parent,
                                                   const QString& searchText) {
  TfrmSelectCustom chooser(dm, parent, searchText);
  runModal(chooser);
  if (!chooser.FIsSelect()) return std::nullopt;
  return chooser.choice();
}

std::unique_ptr<data::RowSource> TfrmSelectCustom::query(const QString& text, qint64 classId) {
  using namespace masterdata;
  // A search text lists matches regardless of the class. Without text, the class tree is loaded
  // only for a real class; for the root (0) an empty tree is passed.
  if (!text.isEmpty())
    return dm().openQuery(kTradingUnitChooserQuery, tradingUnitChooserSearch(text));
  const ClassTree tree = classId == 0 ? ClassTree() : loadClassTree(dm(), ClassTable::TradingUnit);
  return dm().openQuery(kTradingUnitChooserQuery, tradingUnitChooserCondition(tree, classId));
}

void TfrmSelectCustom::takeChoice(const data::Row& row, const QueryModel& m) {
  CustomChoice c;
  c.code = cellText(row, m, "CUSCODE");
  c.name = cellText(row, m, "CUSNAME");
  c.contact = cellText(row, m, "CUSMAN");
  c.phone = cellText(row, m, "CUSPHONE");
  c.fax = cellText(row, m, "CUSFAX");
  c.email = cellText(row, m, "CUSEMAIL");
  c.address = cellText(row, m, "CUSADDR");
  c.url = cellText(row, m, "CUSURL");
  c.bank = cellText(row, m, "CUSBANK");
  c.accountNo = cellText(row, m, "CUSACCNO");
  c.taxNo = cellText(row, m, "CUSTAXNO");
  c.note = cellText(row, m, "CUSNOTE");
  c.imCode = cellText(row, m, "IMCODE");
  // A CLASSID that is blank or not a number becomes 0.
  c.classId = cellText(row, m, "CLASSID").toLongLong();
  // The balances are read as Money cells, not as text.
  c.advanceReceived = moneyCell(row, m, "YSMONEY");
  c.advancePaid = moneyCell(row, m, "YFMONEY");
  choice_ = c;
}

void TfrmSelectCustom::runNewRecordDialog() {
  // The signal comes before AddRecord, so a test can connect to it and schedule its input before
  // the dialog blocks.
  TfrmEditCustom dialog(dm(), this);
  emit editDialogOpened(&dialog);
  dialog.AddRecord();
}

}  // namespace qm::ui
