/*
 * Builds the three-page system settings dialog and moves values between its widgets and the
 * engine's settings records. The constructor creates the pages from fixed tables of company
 * columns and flag keys. It keeps each widget with its key in company_ and flags_, so loading and
 * saving walk those lists instead of naming each widget. loadPage refills a page whenever its tab
 * is chosen. save passes the current tab to one save routine and turns an OperatorRefused into a
 * warning that keeps the dialog open; otherwise it records the page and accepts.
 */
#include "admin/SysSetDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "engine/admin/OperatorAdmin.h"
#include "engine/admin/SystemSettings.h"
#include "engine/data/Tdm.h"
#include "ui/ErrorText.h"
#include "ui/InputMethods.h"
#include "ui/Messages.h"

namespace qm::ui {

namespace {

// A list the operator chooses from; typing is ignored.
class ChoiceOnly : public QObject {
 public:
  using QObject::QObject;
  // Returning true swallows the key, so only Tab, Backtab, Return, Enter and the up and down
  // arrows reach the combo box; letters cannot jump to an item, while the mouse still chooses
  // freely.
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::KeyPress) {
      const int k = static_cast<QKeyEvent*>(e)->key();
      return k != Qt::Key_Tab && k != Qt::Key_Backtab && k != Qt::Key_Return &&
             k != Qt::Key_Enter && k != Qt::Key_Up && k != Qt::Key_Down;
    }
    return QObject::eventFilter(o, e);
  }
};

QComboBox* choiceBox(QWidget* parent, const char* name, const QStringList& items) {
  auto* c = new QComboBox(parent);
  c->setObjectName(QString::fromLatin1(name));
  c->addItems(items);
  // The filter is parented to the box, so it is deleted with it.
  c->installEventFilter(new ChoiceOnly(c));
  return c;
}

void choose(QComboBox* box, const QString& text) {
  // Matches the whole text exactly; a stored value missing from the list, e.g. a page count of 37,
  // selects the first item instead of leaving no selection.
  const int i = box->findText(text);
  box->setCurrentIndex(i >= 0 ? i : 0);
}

// The key also names the check box ("chk" + key) and picks the ParameterPage member through
// flagOf.
struct FlagDef {
  const char* key;
  const char* caption;
};
// The check boxes of "系统参数", in the page's order.
const FlagDef kFlags[] = {
    {"IfLogin", "记住上次登陆的用户名"},
    {"AutoSpCode", "商品资料自动编码"},
    {"AutoCusCode", "客户供应商自动编码"},
    {"AutoEmpCode", "职员档案自动编码"},
    {"SavedPopPrint", "单据保存成功后弹出打印窗口"},
    {"SaveAndSh", "单据保存成功后自动执行审核过程"},
    {"ManType", "经手人默认为当前操作员"},
    {"iOutPriceInCos", "出库时使用平均成本价"},
    {"iInPriceInCos", "入库时使用平均成本价"},
    {"iStockTip", "出库数量大于库存数量给出提示"},
    {"iShowZero", "不显示库存数量为0的记录"},
    {"iShowWarning", "显示库存上下限报警窗口"},
    {"iPage", "启用分批分页机制显示数据"},
    {"SpState", "库存窗口不显示已停用商品"},
    {"SameSpName", "录入商品时不允许商品名称相同"},
    {"SameSpKg", "录入商品时不允许规格型号相同"},
};

bool& flagOf(admin::ParameterPage& p, const QString& key) {
  // Maps each key of kFlags to its bool member of ParameterPage through a pointer to member, so
  // load and save share one table; every key of kFlags has an entry here.
  static const QHash<QString, bool admin::ParameterPage::*> members = {
      {"IfLogin", &admin::ParameterPage::IfLogin},
      {"AutoSpCode", &admin::ParameterPage::AutoSpCode},
      {"AutoCusCode", &admin::ParameterPage::AutoCusCode},
      {"AutoEmpCode", &admin::ParameterPage::AutoEmpCode},
      {"SavedPopPrint", &admin::ParameterPage::SavedPopPrint},
      {"SaveAndSh", &admin::ParameterPage::SaveAndSh},
      {"ManType", &admin::ParameterPage::ManType},
      {"iOutPriceInCos", &admin::ParameterPage::iOutPriceInCos},
      {"iInPriceInCos", &admin::ParameterPage::iInPriceInCos},
      {"iStockTip", &admin::ParameterPage::iStockTip},
      {"iShowZero", &admin::ParameterPage::iShowZero},
      {"iShowWarning", &admin::ParameterPage::iShowWarning},
      {"iPage", &admin::ParameterPage::iPage},
      {"SpState", &admin::ParameterPage::SpState},
      {"SameSpName", &admin::ParameterPage::SameSpName},
      {"SameSpKg", &admin::ParameterPage::SameSpKg}};
  return p.*members.value(key);
}

// An item's index equals its digit, so currentIndex is the number of places directly, e.g. index 2
// means two decimals.
const QStringList kDigits = {"0", "1", "2", "3", "4"};

}  // namespace

TfrmSysSet::TfrmSysSet(data::Tdm& dm, QWidget* parent) : TfrmBase(parent), dm_(dm) {
  setObjectName(QStringLiteral("TfrmSysSet"));
  setWindowTitle(QStringLiteral("系统设置"));
  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(QStringLiteral("pcSysSet"));

  // ---- 公司信息 ----
  auto* companyPage = new QWidget;
  auto* cf = new QFormLayout(companyPage);
  // The column name both forms the object name ("edt" + column) and is the key by which
  // companyField and loadPage find the edit box.
  const std::pair<const char*, const char*> companyFields[] = {
      {"CompanyName", "公司名称"},  {"CompanyAddr", "联系地址"}, {"CompanyMan", "联系人"},
      {"CompanyPhone", "联系电话"}, {"CompanyFax", "传真号码"},  {"CompanyEmail", "电子邮箱"},
      {"CompanyYB", "邮政编码"},    {"CompanyURL", "公司网址"}};
  for (const auto& [column, caption] : companyFields) {
    auto* e = new QLineEdit(companyPage);
    e->setObjectName(QStringLiteral("edt") + QString::fromLatin1(column));
    cf->addRow(QString::fromUtf8(caption), e);
    company_.append({QString::fromLatin1(column), e});
  }
  mmCompanyNote_ = new QPlainTextEdit(companyPage);
  mmCompanyNote_->setObjectName(QStringLiteral("mmCompanyNote"));
  mmCompanyNote_->setFixedHeight(70);
  cf->addRow(QStringLiteral("公司描述"), mmCompanyNote_);
  tabs_->addTab(companyPage, QStringLiteral("公司信息"));

  // ---- 小数点设置 ----
  auto* decimalPage = new QWidget;
  auto* df = new QFormLayout(decimalPage);
  cbbPrice_ = choiceBox(decimalPage, "cbbPrice", kDigits);
  cbbCount_ = choiceBox(decimalPage, "cbbCount", kDigits);
  cbbMoney_ = choiceBox(decimalPage, "cbbMoney", kDigits);
  df->addRow(QStringLiteral("单价小数位数 "), cbbPrice_);
  df->addRow(QStringLiteral("数量小数位数 "), cbbCount_);
  df->addRow(QStringLiteral("金额小数位数 "), cbbMoney_);
  auto* note =
      new QLabel(QStringLiteral("提示：建议在系统正式开帐前设置好小数位数，使用过程中设置小数点\r\n"
                                "位数会影响已录入单据的小数点位数。")
                     .replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
                 decimalPage);
  note->setStyleSheet(QStringLiteral("color: #c0392b;"));
  df->addRow(note);
  tabs_->addTab(decimalPage, QStringLiteral("小数点设置"));

  // ---- 系统参数 ----
  auto* paramPage = new QWidget;
  auto* pl = new QVBoxLayout(paramPage);
  auto* grid = new QGridLayout;
  int n = 0;
  // Two boxes per row: flag n goes to row n / 2, column n % 2; e.g. the fifth flag (n = 4) lands
  // at row 2, column 0, and the 16 flags fill 8 rows.
  for (const FlagDef& f : kFlags) {
    auto* box = new QCheckBox(QString::fromUtf8(f.caption), paramPage);
    box->setObjectName(QStringLiteral("chk") + QString::fromLatin1(f.key));
    flags_.append({QString::fromLatin1(f.key), box});
    grid->addWidget(box, n / 2, n % 2);
    ++n;
  }
  pl->addLayout(grid);
  auto* pf = new QFormLayout;
  cbbFontSize_ = choiceBox(paramPage, "cbbFontSize", admin::fontSizeChoices());
  auto* fontRow = new QHBoxLayout;
  fontRow->addWidget(cbbFontSize_);
  fontRow->addWidget(new QLabel(QStringLiteral("号"), paramPage));
  fontRow->addStretch();
  pf->addRow(QStringLiteral("设置表格中的字体为"), fontRow);
  // A plain box, not choiceBox; loadPage fills it each time the page shows, with each input
  // method's key as item data.
  cbbIME_ = new QComboBox(paramPage);
  cbbIME_->setObjectName(QStringLiteral("cbbIME"));
  pf->addRow(QStringLiteral("设置默认输入法 "), cbbIME_);
  // Where the platform cannot give each edit box its input method, the page
  // says how the setting is taken into use.
  if (!inputMethodPerEditBox()) {
    auto* note = new QLabel(inputMethodNote(), paramPage);
    note->setObjectName(QStringLiteral("lblIMENote"));
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: #6b7688;"));
    pf->addRow(QString(), note);
  }
  edtAutoDir_ = new QLineEdit(paramPage);
  edtAutoDir_->setObjectName(QStringLiteral("edtAutoDir"));
  auto* btnDir = new QToolButton(paramPage);
  btnDir->setObjectName(QStringLiteral("btnAutoDir"));
  btnDir->setText(QStringLiteral("..."));
  auto* dirRow = new QHBoxLayout;
  dirRow->addWidget(edtAutoDir_);
  dirRow->addWidget(btnDir);
  pf->addRow(QStringLiteral("自动备份目录："), dirRow);
  cbbPageCount_ = choiceBox(paramPage, "cbbPageCount", admin::pageCountChoices());
  auto* pageRow = new QHBoxLayout;
  pageRow->addWidget(cbbPageCount_);
  pageRow->addWidget(new QLabel(QStringLiteral("条数据"), paramPage));
  pageRow->addStretch();
  pf->addRow(QStringLiteral("每次每页显示"), pageRow);
  cbbDefaultUI_ = choiceBox(paramPage, "cbbDefaultUI", admin::defaultUiChoices());
  pf->addRow(QStringLiteral("导航界面默认页"), cbbDefaultUI_);
  pl->addLayout(pf);
  pl->addStretch();
  tabs_->addTab(paramPage, QStringLiteral("系统参数"));

  btnSave_ = new QPushButton(QStringLiteral("保存(&S)"), this);
  btnSave_->setObjectName(QStringLiteral("btnSave"));
  // Neither button is auto-default, so Enter in a field neither saves nor closes the dialog.
  btnSave_->setAutoDefault(false);
  auto* btnClose = new QPushButton(QStringLiteral("关闭(&C)"), this);
  btnClose->setObjectName(QStringLiteral("btnClose"));
  btnClose->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnSave_);
  buttons->addWidget(btnClose);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_);
  layout->addLayout(buttons);
  resize(560, 520);

  // Default chooser; an empty result means the operator cancelled, and the click handler then
  // leaves the field unchanged.
  chooseFolder = [this](const QString& current) {
    return QFileDialog::getExistingDirectory(this, QStringLiteral("自动备份目录选择"), current);
  };
  connect(btnDir, &QToolButton::clicked, this, [this] {
    const QString dir = chooseFolder(edtAutoDir_->text());
    if (!dir.isEmpty()) edtAutoDir_->setText(QDir::toNativeSeparators(dir));
  });
  // Choosing a tab reloads that page, so edits left unsaved on a page are replaced by the stored
  // values when the operator returns to it.
  connect(tabs_, &QTabWidget::currentChanged, this, &TfrmSysSet::loadPage);
  connect(btnSave_, &QPushButton::clicked, this, &TfrmSysSet::save);
  connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
  // The first tab is already current, so setCurrentIndex emits no currentChanged and the page is
  // loaded explicitly.
  tabs_->setCurrentIndex(CompanyPage);
  loadPage(CompanyPage);
}

QLineEdit* TfrmSysSet::companyField(const QString& column) const {
  // Case-insensitive, so "companyname" finds the same box; nullptr when no column matches.
  for (const auto& [c, e] : company_)
    if (c.compare(column, Qt::CaseInsensitive) == 0) return e;
  return nullptr;
}

QCheckBox* TfrmSysSet::flagBox(const QString& key) const {
  // Compared without case, like companyField.
  for (const auto& [k, b] : flags_)
    if (k.compare(key, Qt::CaseInsensitive) == 0) return b;
  return nullptr;
}

void TfrmSysSet::loadPage(int page) {
  const Settings& s = dm_.settings();
  switch (page) {
    case CompanyPage: {
      // h is set before the try, so when loadCompany throws, the page still fills from a complete
      // header.
      data::CompanyHeader h = dm_.company();
      try {
        h = admin::loadCompany(dm_);
      } catch (const std::exception&) {
        // what the run holds stands in
      }
      const QHash<QString, QString> v = {
          {"CompanyName", h.CompanyName}, {"CompanyAddr", h.CompanyAddr},
          {"CompanyMan", h.CompanyMan},   {"CompanyPhone", h.CompanyPhone},
          {"CompanyFax", h.CompanyFax},   {"CompanyEmail", h.CompanyEmail},
          {"CompanyYB", h.CompanyYB},     {"CompanyURL", h.CompanyURL}};
      // A column missing from v gets an empty string from value().
      for (const auto& [c, e] : company_) e->setText(v.value(c));
      mmCompanyNote_->setPlainText(h.CompanyNote);
      break;
    }
    case DecimalPage: {
      // The stored digit counts are used directly as indexes into kDigits.
      const admin::DecimalPage d = admin::decimalPageOf(s);
      cbbPrice_->setCurrentIndex(d.price);
      cbbCount_->setCurrentIndex(d.count);
      cbbMoney_->setCurrentIndex(d.money);
      break;
    }
    case ParameterPage: {
      admin::ParameterPage p = admin::parameterPageOf(s, dm_.AppDir());
      // Each box takes the member flagOf selects for its key.
      for (const auto& [k, b] : flags_) b->setChecked(flagOf(p, k));
      choose(cbbFontSize_, QString::number(p.FontSize));
      // Cleared first because the page reloads on every visit; otherwise items would pile up.
      cbbIME_->clear();
      for (const InputMethodChoice& c : installedInputMethods()) cbbIME_->addItem(c.caption, c.key);
      // A stored input method that is no longer installed is still added under its caption, so the
      // saved choice shows and is written back unchanged.
      if (!p.IME.isEmpty() && cbbIME_->findData(p.IME) < 0)
        cbbIME_->addItem(inputMethodCaption(p.IME), p.IME);
      // findData gives -1 when no item carries the stored key; max turns that into the first item.
      cbbIME_->setCurrentIndex(std::max(0, cbbIME_->findData(p.IME)));
      edtAutoDir_->setText(QDir::toNativeSeparators(p.AutoDir));
      choose(cbbPageCount_, QString::number(p.PageCount));
      // Only 0 to 6 are taken as stored; any other value, e.g. 9, shows item 1.
      cbbDefaultUI_->setCurrentIndex(p.iDefaultUI >= 0 && p.iDefaultUI <= 6 ? p.iDefaultUI : 1);
      break;
    }
  }
}

void TfrmSysSet::save() {
  bool close = false;
  try {
    switch (tabs_->currentIndex()) {
      case CompanyPage:
        close = saveCompany();
        break;
      case DecimalPage:
        close = saveDecimals();
        break;
      case ParameterPage:
        close = saveParameters();
        break;
    }
  } catch (const admin::OperatorRefused& e) {
    ShowWarning(e.message());
    return;
  }
  // A save routine returns false only when a check fails before saving, e.g. an empty company
  // name; then the dialog stays open.
  if (close) {
    savedPage_ = tabs_->currentIndex();
    accept();
  }
}

bool TfrmSysSet::saveCompany() {
  QLineEdit* name = companyField(QStringLiteral("CompanyName"));
  // The name is checked after trimming, but the untrimmed text is what gets stored.
  if (name->text().trimmed().isEmpty()) {
    ShowWarning(admin::msg::kCompanyNameEmpty);
    name->setFocus();
    return false;
  }
  data::CompanyHeader h;
  h.CompanyName = name->text();
  h.CompanyAddr = companyField(QStringLiteral("CompanyAddr"))->text();
  h.CompanyMan = companyField(QStringLiteral("CompanyMan"))->text();
  h.CompanyPhone = companyField(QStringLiteral("CompanyPhone"))->text();
  h.CompanyFax = companyField(QStringLiteral("CompanyFax"))->text();
  h.CompanyEmail = companyField(QStringLiteral("CompanyEmail"))->text();
  h.CompanyYB = companyField(QStringLiteral("CompanyYB"))->text();
  h.CompanyURL = companyField(QStringLiteral("CompanyURL"))->text();
  h.CompanyNote = mmCompanyNote_->toPlainText();
  try {
    admin::saveCompany(dm_, h);
  } catch (const admin::OperatorRefused&) {
    // Rethrown so save shows the refusal and keeps the window open, instead of the general failure
    // message below.
    throw;
  } catch (const std::exception& e) {
    ShowError(errorText(e, admin::msg::kCompanySaveFailed));
    return true;  // the window closes after a failed save too
  }
  ShowInfo(admin::msg::kCompanySaved);
  return true;
}

bool TfrmSysSet::saveDecimals() {
  // Indexes go in as digit counts, matching kDigits.
  const admin::DecimalPage d{cbbPrice_->currentIndex(), cbbCount_->currentIndex(),
                             cbbMoney_->currentIndex()};
  QString error;
  // On failure error holds the text shown; the dialog still closes, as the true return makes save
  // accept.
  if (!admin::saveSettingsPage(dm_, admin::decimalPageKeys(d), &error)) {
    ShowError(error);
    return true;
  }
  ShowInfo(admin::msg::kDecimalsSaved);
  return true;
}

bool TfrmSysSet::saveParameters() {
  admin::ParameterPage p;
  // Starts from a default ParameterPage and sets every field from the widgets, so the stored
  // settings add nothing the page does not show.
  for (const auto& [k, b] : flags_) flagOf(p, k) = b->isChecked();
  p.FontSize = admin::fontSizeOf(cbbFontSize_->currentText());
  p.IME = cbbIME_->currentData().toString();
  p.AutoDir = edtAutoDir_->text();
  // The chosen item's text as a number; text that is not a number gives 0.
  p.PageCount = cbbPageCount_->currentText().toInt();
  // The item index is stored as it is, the same index loadPage sets.
  p.iDefaultUI = cbbDefaultUI_->currentIndex();
  QString error;
  if (!admin::saveSettingsPage(dm_, admin::parameterPageKeys(p), &error)) {
    ShowError(error);
    return true;
  }
  ShowInfo(admin::msg::kParametersSaved);
  return true;
}

}  // namespace qm::ui
