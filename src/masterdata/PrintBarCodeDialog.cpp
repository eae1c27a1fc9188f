/*
 * Dialog that prints goods labels. It holds a table of goods rows taken from the goods chooser,
 * lets the operator edit them in place, then turns them into label rows and a label stream for the
 * report viewer. addGoods writes display text into every column and also stores the exact price on
 * the price cell under kExactPrice. labelPrice prefers that exact value as long as the cell text
 * still matches its formatted form. printClick checks every row's copy count and price before
 * labelRows builds the rows, and updateEmpty shows or hides the empty-list hint after each add or
 * clear.
 */
#include "masterdata/PrintBarCodeDialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "engine/common/NumberFormats.h"
#include "engine/data/Tdm.h"
#include "forms/base/DataGrid.h"
#include "masterdata/GoodsChooser.h"
#include "printing/BillReport.h"
#include "ui/Messages.h"

namespace qm::ui {

namespace {

// The grid's columns in the order shown, with their widths.
struct LabelColumn {
  const char* title;
  int width;
};
constexpr LabelColumn kColumns[] = {
    {"商品编码", 80}, {"商品名称", 150}, {"规格型号", 100}, {"品牌名称", 80}, {"颜色", 60},
    {"计量单位", 60}, {"条形码", 100},  {"送货单价", 70},  {"打印份数", 70}, {"备注说明", 85}};
// These indexes must follow the order of kColumns and of the cells array in addGoods, because all
// three are used by position.
enum Col { cCode, cName, cKg, cPinPai, cColor, cDW, cSN, cPrice, cQty, cNote };

const QString kNothingToPrint = QStringLiteral(
    "没有数据可打印，请点击上面的【添加商品】按钮加入需要打印的商品。");
constexpr int kAlternateRow = 16446445;  // TColor of every other row
// A role past UserRole lets the exact price travel on the same item as the shown text without
// replacing it.
constexpr int kExactPrice = Qt::UserRole + 1;  // the goods row's price, as Money

}  // namespace

TfrmPrintBarCode::TfrmPrintBarCode(data::Tdm& dm, QWidget* parent) : TfrmBase(parent), dm_(dm) {
  setObjectName(QStringLiteral("TfrmPrintBarCode"));
  setWindowTitle(QStringLiteral("打印条码标签"));
  auto* root = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  auto button = [&](const char* name, const QString& text) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    top->addWidget(b);
    return b;
  };
  btnAdd = button("btnAdd", QStringLiteral("添加商品(&A)"));
  btnAdd->setStyleSheet(QStringLiteral("font-weight: bold; color: red;"));
  btnPrint = button("btnPrint", QStringLiteral("打印条码(&P)"));
  btnClear = button("btnClear", QStringLiteral("清空商品(&C)"));
  btnClose = button("btnClose", QStringLiteral("关闭(&E)"));
  top->addWidget(new QLabel(QStringLiteral("说明：先点击添加商品，然后再点击打印条码按钮进行打印"), this), 1);
  root->addLayout(top);

  gdBarCode = new QTableWidget(0, static_cast<int>(std::size(kColumns)), this);
  gdBarCode->setObjectName(QStringLiteral("gdBarCode"));
  QStringList titles;
  for (const LabelColumn& c : kColumns) titles << QString::fromUtf8(c.title);
  gdBarCode->setHorizontalHeaderLabels(titles);
  for (int i = 0; i < static_cast<int>(std::size(kColumns)); ++i)
    gdBarCode->setColumnWidth(i, kColumns[i].width);
  gdBarCode->verticalHeader()->hide();
  gdBarCode->verticalHeader()->setDefaultSectionSize(25);
  gdBarCode->horizontalHeader()->setFixedHeight(20);
  gdBarCode->setAlternatingRowColors(true);
  QPalette pal = gdBarCode->palette();
  pal.setColor(QPalette::AlternateBase, colorFromTColor(kAlternateRow));
  gdBarCode->setPalette(pal);
  root->addWidget(gdBarCode, 1);
  // The hint is a child of the viewport, so it sits over the empty grid area and lets mouse clicks
  // pass through to the table.
  lbEmpty = new QLabel(QStringLiteral("暂无商品信息，请点击\"添加商品\"按钮选择"), gdBarCode->viewport());
  lbEmpty->setAlignment(Qt::AlignCenter);
  lbEmpty->setAttribute(Qt::WA_TransparentForMouseEvents);
  lbEmpty->resize(600, 60);
  lbEmpty->move(20, 30);

  connect(btnAdd, &QPushButton::clicked, this, &TfrmPrintBarCode::addClick);
  connect(btnPrint, &QPushButton::clicked, this, &TfrmPrintBarCode::printClick);
  connect(btnClear, &QPushButton::clicked, this, &TfrmPrintBarCode::clearClick);
  connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
  resize(900, 520);
  updateEmpty();
}

void TfrmPrintBarCode::updateEmpty() { lbEmpty->setVisible(gdBarCode->rowCount() == 0); }

void TfrmPrintBarCode::addGoods(const std::vector<ChosenGoods>& goods) {
  const QString priceFormat = NumberFormats::fromSettings(dm_.settings()).price;
  for (const ChosenGoods& g : goods) {
    // Goods with a blank barcode are skipped: adding three goods of which one has no barcode
    // appends two rows.
    if (g.barcode.trimmed().isEmpty()) continue;
    const int r = gdBarCode->rowCount();
    gdBarCode->insertRow(r);
    // Every row starts with one copy. The price text uses the price format from settings, so it
    // can differ from the stored Money.
    const QString cells[] = {g.code,  g.name,    g.modelSize, g.brand,
                             g.colour, g.unit,   g.barcode,   g.outPrice.format(priceFormat),
                             QStringLiteral("1"), g.note};
    for (int c = 0; c < static_cast<int>(std::size(cells)); ++c)
      gdBarCode->setItem(r, c, new QTableWidgetItem(cells[c]));
    // The label prints the goods' exact price, not the rounded text shown.
    gdBarCode->item(r, cPrice)->setData(kExactPrice, QVariant::fromValue(g.outPrice));
  }
  updateEmpty();
}

// This never fails. Copies that do not parse count as 0, and a price that cannot be read becomes
// an empty Money; printClick checks both before calling it.
std::vector<printing::LabelRow> TfrmPrintBarCode::labelRows() const {
  std::vector<printing::LabelRow> rows;
  auto cell = [this](int r, int c) {
    const QTableWidgetItem* it = gdBarCode->item(r, c);
    return it ? it->text() : QString();
  };
  for (int r = 0; r < gdBarCode->rowCount(); ++r) {
    printing::LabelRow row;
    row.spCode = cell(r, cCode);
    row.spName = cell(r, cName);
    row.spKg = cell(r, cKg);
    row.spPinPai = cell(r, cPinPai);
    row.spColor = cell(r, cColor);
    row.spDW = cell(r, cDW);
    row.spSN = cell(r, cSN);
    row.spOutPrice = labelPrice(r).value_or(Money());
    row.spNote = cell(r, cNote);
    row.spPrintQty = printing::parseLabelCopies(cell(r, cQty)).value_or(0);
    rows.push_back(row);
  }
  return rows;
}

// Say a row was added with exact price 12.345 and the format shows it as 12.35. While the cell
// still reads 12.35, the value 12.345 is printed; once the operator types 12.30, that text is
// parsed instead. A missing item counts as an empty price rather than an unreadable one.
std::optional<Money> TfrmPrintBarCode::labelPrice(int r) const {
  const QTableWidgetItem* it = gdBarCode->item(r, cPrice);
  if (!it) return Money();
  const QVariant exact = it->data(kExactPrice);
  const QString priceFormat = NumberFormats::fromSettings(dm_.settings()).price;
  // the stored price while the cell shows it as added; what was typed else
  if (exact.isValid() && exact.value<Money>().format(priceFormat) == it->text())
    return exact.value<Money>();
  return Money::parse(it->text().trimmed());
}

void TfrmPrintBarCode::addClick() {
  // The chooser opens with an empty search. Goods are added only when the operator confirmed a
  // choice.
  TfrmSelectSp chooser(dm_, this);
  chooser.ShowSpInfo(QString());
  if (chooser.FIsSelect) addGoods(chooser.selectedGoods());
}

void TfrmPrintBarCode::printClick() {
  if (gdBarCode->rowCount() == 0) {
    ShowWarning(kNothingToPrint);
    return;
  }
  // A cell being edited is taken first (leaving it commits it).
  gdBarCode->setCurrentIndex(QModelIndex());
  // Row 0 always exists here, because an empty list returned above.
  gdBarCode->setCurrentCell(0, 0);
  // A number of labels or a price that cannot be read is refused, never
  // taken as none.
  for (int r = 0; r < gdBarCode->rowCount(); ++r) {
    const QTableWidgetItem* qty = gdBarCode->item(r, cQty);
    const QString text = qty ? qty->text() : QString();
    // The check stops at the first bad row: that cell becomes current and the warning gives its
    // row number counted from 1.
    if (!printing::parseLabelCopies(text)) {
      ShowWarning(printing::labelCopiesFault(r + 1, text));
      gdBarCode->setCurrentCell(r, cQty);
      return;
    }
    if (!labelPrice(r)) {
      const QTableWidgetItem* price = gdBarCode->item(r, cPrice);
      ShowWarning(QStringLiteral("第%1行的送货单价“%2”不是数字。").arg(r + 1).arg(price ? price->text() : QString()));
      gdBarCode->setCurrentCell(r, cPrice);
      return;
    }
  }
  // The stream is kept in lastStream_ so that it can still be read through lastStream() after
  // printing.
  lastStream_ = printing::labelStream(labelRows());
  printing::ShowReport(dm_, printing::TBillType::btBarCodeBySn, lastStream_, lastStream_, this);
}

void TfrmPrintBarCode::clearClick() {
  // Dropping every row also drops the items and their stored exact prices; the hint then shows
  // again.
  gdBarCode->setRowCount(0);
  updateEmpty();
}

}  // namespace qm::ui
