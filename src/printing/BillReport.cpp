/*
 * The dialog lists the print templates of one bill kind and runs preview, direct print, the
 * designer and list management on the selected one. ShowReport sets the kind and either a bill
 * code or given datasets, loads the list, fills the printer box and runs modally. Each print
 * command checks that there is a current template, then prepare reads the stored template and the
 * data, the layout is built, and printOn prints it and marks the bill printed. The three settings
 * behind the printer box and the two check boxes are saved as soon as those controls change.
 * afterRun closes the dialog after a command unless "打印不关闭本窗口" is ticked.
 */
#include "printing/BillReport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "engine/data/Tdm.h"
#include "forms/base/InputDialogs.h"
#include "engine/printing/ReportLayout.h"
#include "printing/ImportReport.h"
#include "printing/PrinterOutput.h"
#include "printing/ReportDesigner.h"
#include "printing/ReportPreview.h"
#include "ui/Messages.h"

namespace qm::printing {

namespace {

const QString kNoReports = QStringLiteral("没有报表记录");
const QString kChooseReport = QStringLiteral("请选择报表");
const QString kPrinterPlaceholder = QStringLiteral("请选择打印机");

// Tries the engine's own error types in turn so their message is shown; any other exception falls
// back to what() read as UTF-8.
QString errorText(const std::exception& e) {
  if (auto* p = dynamic_cast<const PrintError*>(&e)) return p->message();
  if (auto* t = dynamic_cast<const TemplateError*>(&e)) return t->message();
  if (auto* r = dynamic_cast<const ReportError*>(&e)) return r->message();
  if (auto* d = dynamic_cast<const db::DbError*>(&e)) return d->text();
  return QString::fromUtf8(e.what());
}

}  // namespace

TfrmBillReport::TfrmBillReport(data::Tdm& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
  setObjectName(QStringLiteral("TfrmBillReport"));
  setWindowTitle(QStringLiteral("单据格式管理"));
  buildUi();
  // The hooks get their defaults only after buildUi; tests replace them before running a command.
  runPrintDialog = [this](QPrinter& printer) {
    QPrintDialog dlg(&printer, this);
    return dlg.exec() == QDialog::Accepted;
  };
  runPreview = [](TfrmReportPreview& p) { ui::runModal(p); };
  runDesigner = [this](ReportTemplate& t, const ReportData& d) { return editTemplate(this, t, d); };
}

TfrmBillReport::~TfrmBillReport() = default;

void TfrmBillReport::buildUi() {
  auto* root = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("当前打印机"), this));
  cbbPrinter_ = new QComboBox(this);
  cbbPrinter_->setObjectName(QStringLiteral("cbbPrinter"));
  cbbPrinter_->setEditable(false);  // typing is ignored
  cbbPrinter_->setPlaceholderText(kPrinterPlaceholder);
  cbbPrinter_->setMinimumWidth(260);
  top->addWidget(cbbPrinter_, 1);
  root->addLayout(top);

  auto* body = new QHBoxLayout;
  lvReport_ = new QTableWidget(0, 2, this);
  lvReport_->setObjectName(QStringLiteral("lvReport"));
  lvReport_->setHorizontalHeaderLabels({QStringLiteral("序号"), QStringLiteral("报表格式")});
  lvReport_->horizontalHeader()->setStretchLastSection(true);
  lvReport_->verticalHeader()->hide();
  lvReport_->setSelectionBehavior(QAbstractItemView::SelectRows);
  lvReport_->setSelectionMode(QAbstractItemView::SingleSelection);
  lvReport_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lvReport_->setColumnWidth(0, 50);
  // The label is a child of the table's viewport, so it sits over the empty grid; fillList shows
  // it only while entries_ is empty.
  lbEmpty_ = new QLabel(QStringLiteral("无格式数据"), lvReport_->viewport());
  lbEmpty_->setObjectName(QStringLiteral("lbEmpty"));
  lbEmpty_->setAlignment(Qt::AlignCenter);
  lbEmpty_->setGeometry(0, 0, 300, 40);
  body->addWidget(lvReport_, 1);

  auto* side = new QVBoxLayout;
  // Each button gets an object name, which button() looks it up by; autoDefault is off so a
  // focused button does not become the dialog's default for Enter.
  auto addButton = [&](const char* name, const char* caption, std::function<void()> f) {
    auto* b = new QPushButton(QString::fromUtf8(caption), this);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, [f] { f(); });
    side->addWidget(b);
  };
  addButton("btnPreview", "打印预览", [this] { PreviewCommand(); });
  addButton("btnPrint", "直接打印", [this] { DirectPrintCommand(); });
  addButton("btnDesign", "修改格式", [this] { DesignCommand(); });
  addButton("btnRename", "更改名称", [this] { RenameCommand(); });
  addButton("btnImport", "导入格式", [this] { ImportCommand(); });
  addButton("btnExport", "导出格式", [this] { ExportCommand(); });
  addButton("btnOrder", "更改序号", [this] { OrderCommand(); });
  addButton("btnDelete", "删除格式", [this] { DeleteCommand(); });
  addButton("btnShow", "显示该格式", [this] { SetVisibleCommand(true); });
  addButton("btnHide", "隐藏该格式", [this] { SetVisibleCommand(false); });
  side->addStretch();
  chkShowHidden_ = new QCheckBox(QStringLiteral("显示隐藏报表"), this);
  chkShowHidden_->setObjectName(QStringLiteral("chkShowHidden"));
  chkKeepOpen_ = new QCheckBox(QStringLiteral("打印不关闭本窗口"), this);
  chkKeepOpen_->setObjectName(QStringLiteral("chkKeepOpen"));
  side->addWidget(chkShowHidden_);
  side->addWidget(chkKeepOpen_);
  body->addLayout(side);
  root->addLayout(body, 1);

  // The boxes are set from the settings before their toggled handlers are connected, so this start
  // state neither saves nor reloads anything.
  chkShowHidden_->setChecked(dm_.settings().reportsstate);
  chkKeepOpen_->setChecked(dm_.settings().printfClosefrm);
  // Saves "1" or "0" at once and reloads the list; a load failure is shown here instead of leaving
  // the slot as an exception.
  connect(chkShowHidden_, &QCheckBox::toggled, this, [this](bool on) {
    dm_.saveSetting(QStringLiteral("reportsstate"), on ? QStringLiteral("1") : QStringLiteral("0"));
    try {
      LoadReportList();
    } catch (const std::exception& e) {
      ui::ShowError(QStringLiteral("载入报表数据出错：") + errorText(e));
    }
  });
  connect(chkKeepOpen_, &QCheckBox::toggled, this, [this](bool on) {
    dm_.saveSetting(QStringLiteral("printfClosefrm"), on ? QStringLiteral("1") : QStringLiteral("0"));
  });
  // An empty name, as with no current item, is not saved, so it never overwrites the stored
  // printer.
  connect(cbbPrinter_, &QComboBox::currentTextChanged, this, [this](const QString& name) {
    if (!name.isEmpty()) dm_.saveSetting(QStringLiteral("Printer"), name);
  });
  connect(lvReport_, &QTableWidget::cellDoubleClicked, this, [this] { PreviewCommand(); });
  resize(560, 420);
}

QPushButton* TfrmBillReport::button(const QString& objectName) const {
  return findChild<QPushButton*>(objectName);
}

// Signals are blocked so clearing and refilling the box does not write "Printer" back. If listing
// printers fails, the error is shown and the box goes on with the stored name alone. Example:
// stored "A", installed "B" and "C" gives the items A, B, C with A current.
void TfrmBillReport::fillPrinters() {
  const QSignalBlocker block(cbbPrinter_);
  cbbPrinter_->clear();
  QStringList names;
  try {
    names = installedPrinters();
  } catch (const std::exception& e) {
    ui::ShowError(QStringLiteral("获取打印机失败：") + errorText(e));
  }
  cbbPrinter_->addItems(names);
  const QString stored = dm_.settings().Printer.trimmed();
  if (stored.isEmpty() || stored == kPrinterPlaceholder) {
    cbbPrinter_->setCurrentIndex(-1);
    return;
  }
  // A stored printer that is no longer installed stays shown: printing on
  // it then goes through the print dialog.
  if (!names.contains(stored)) cbbPrinter_->insertItem(0, stored);
  cbbPrinter_->setCurrentText(stored);
}

// listLoaded_ stays false when listReports throws, and ImportCommand then refuses; entries_ keeps
// its old rows because the assignment happens only after the call returns.
void TfrmBillReport::LoadReportList() {
  ui::ProgressScope progress(QStringLiteral("正在载入模版文件..."));
  listLoaded_ = false;
  entries_ = listReports(dm_, MyBillType, chkShowHidden_->isChecked());
  listLoaded_ = true;
  fillList();
}

// Rebuilds every row from entries_, hidden templates in grey, and selects the first row so
// currentName has a value; setRowCount drops rows left over from a longer list.
void TfrmBillReport::fillList() {
  lvReport_->setRowCount(int(entries_.size()));
  for (int i = 0; i < int(entries_.size()); ++i) {
    const ReportEntry& e = entries_[size_t(i)];
    auto* no = new QTableWidgetItem(QString::number(e.orderNo));
    auto* name = new QTableWidgetItem(e.name);
    if (!e.visible) {
      no->setForeground(Qt::gray);
      name->setForeground(Qt::gray);
    }
    lvReport_->setItem(i, 0, no);
    lvReport_->setItem(i, 1, name);
  }
  lbEmpty_->setVisible(entries_.empty());
  if (!entries_.empty()) setCurrentRow(0);
}

void TfrmBillReport::setCurrentRow(int row) { lvReport_->selectRow(row); }

// No current row, or one beyond entries_, gives an empty name, which requireName reports as
// "请选择报表".
QString TfrmBillReport::currentName() const {
  const int row = lvReport_->currentRow();
  if (row < 0 || row >= int(entries_.size())) return {};
  return entries_[size_t(row)].name;
}

// Clearing the given datasets makes loadData fetch by bill code or by period. A list that fails to
// load returns Rejected without showing the dialog.
int TfrmBillReport::ShowReport(TBillType BillType, const QString& sBillCode) {
  MyBillType = BillType;
  billCode_ = sBillCode.trimmed();
  givenMaster_.reset();
  givenDetail_.reset();
  try {
    LoadReportList();
  } catch (const std::exception& e) {
    ui::ShowError(QStringLiteral("载入报表数据出错：") + errorText(e));
    return QDialog::Rejected;
  }
  fillPrinters();
  return ui::runModal(*this);
}

// The bill code comes from the first master row's BILLCODE so markPrinted can mark that bill;
// without that column or without rows the code is empty and nothing is marked. The given datasets
// are reused by every print instead of being re-read.
int TfrmBillReport::ShowReport(TBillType BillType, ReportDataset master, ReportDataset detail) {
  MyBillType = BillType;
  const int col = master.columnIndex(QStringLiteral("BILLCODE"));
  billCode_ = col >= 0 && !master.rows.empty() ? db::valueToText(master.rows[0][size_t(col)]).trimmed()
                                               : QString();
  givenMaster_ = std::move(master);
  givenDetail_ = std::move(detail);
  try {
    LoadReportList();
  } catch (const std::exception& e) {
    ui::ShowError(QStringLiteral("载入报表数据出错：") + errorText(e));
    return QDialog::Rejected;
  }
  fillPrinters();
  return ui::runModal(*this);
}

bool TfrmBillReport::requireTemplates() {
  if (entries_.empty()) {
    ui::ShowInfo(kNoReports);
    return false;
  }
  return true;
}

bool TfrmBillReport::requireName() {
  if (currentName().isEmpty()) {
    ui::ShowInfo(kChooseReport);
    return false;
  }
  return true;
}

// Given datasets win; a missing detail becomes an empty dataset. Otherwise kinds whose source is
// Bill or MoneyBill load by billCode_, and every other kind loads the period FBeginDate..FEndDate.
ReportData TfrmBillReport::loadData() {
  PrintDatasets sets;
  sets.type = MyBillType;
  if (givenMaster_) {
    sets.master = *givenMaster_;
    sets.detail = givenDetail_ ? *givenDetail_ : ReportDataset();
  } else {
    const PrintKindInfo& k = printKindInfo(MyBillType);
    if (k.source == PrintSource::Bill || k.source == PrintSource::MoneyBill)
      sets = loadBillDatasets(dm_, MyBillType, billCode_);
    else
      sets = loadReportDatasets(dm_, MyBillType, FBeginDate, FEndDate);
  }
  return makeReportData(dm_, dm_.settings(), std::move(sets), FBeginDate, FEndDate);
}

// Any failure shows "错误信息：" and returns false; the commands then still call afterRun, so the
// dialog closes unless it is kept open.
bool TfrmBillReport::prepare(ReportTemplate& t, ReportData& d) {
  try {
    const auto obj = loadReportObject(dm_, currentName());
    if (!obj) throw PrintError(QStringLiteral("报表格式“%1”不存在。").arg(currentName()));
    t = readTemplate(*obj);
    d = loadData();
    return true;
  } catch (const std::exception& e) {
    ui::ShowError(QStringLiteral("错误信息：") + errorText(e));
    return false;
  }
}

// Report pages and labels have no bill code and so are never marked.
void TfrmBillReport::markPrinted() {
  if (!billCode_.isEmpty()) markBillPrinted(dm_, MyBillType, billCode_);
}

// The printed hook runs only after a successful print and before the bill is marked.
bool TfrmBillReport::printOn(QPrinter& printer, const ReportDocument& doc) {
  QString error;
  if (!printDocument(printer, doc, &error)) {
    ui::ShowError(QStringLiteral("错误信息：") + error);
    return false;
  }
  if (printed) printed(printer, doc);
  markPrinted();
  return true;
}

// A direct print on an installed printer skips the dialog. Otherwise the dialog opens, preset to
// the box's printer when that is installed. Example: a stored printer that is no longer installed
// sends even a direct print through the dialog; cancelling returns false and marks nothing.
bool TfrmBillReport::printWithChoice(const ReportDocument& doc, bool direct) {
  QPrinter printer(QPrinter::HighResolution);
  const QString name = cbbPrinter_->currentText().trimmed();
  if (direct && installedPrinters().contains(name)) {
    printer.setPrinterName(name);
    return printOn(printer, doc);
  }
  if (!name.isEmpty() && installedPrinters().contains(name)) printer.setPrinterName(name);
  if (!runPrintDialog(printer)) return false;
  return printOn(printer, doc);
}

void TfrmBillReport::afterRun() {
  if (!chkKeepOpen_->isChecked()) accept();
}

// The checks return without afterRun, so a missing template leaves the dialog open. Layout
// warnings are shown before the preview opens.
void TfrmBillReport::PreviewCommand() {
  if (!requireTemplates() || !requireName()) return;
  ReportTemplate t;
  ReportData d;
  if (!prepare(t, d)) return afterRun();
  try {
    TfrmReportPreview preview(layoutReport(t, d), this);
    if (!preview.document().warnings.isEmpty())
      ui::ShowWarning(preview.document().warnings.join(QLatin1Char('\n')));
    // The lambda holds preview by reference; it is valid only while runPreview runs inside this
    // block.
    preview.onPrint = [this, &preview] { return printWithChoice(preview.document(), false); };
    runPreview(preview);
  } catch (const std::exception& e) {
    ui::ShowError(QStringLiteral("错误信息：") + errorText(e));
  }
  afterRun();
}

// A blank printer box gives a warning and opens the box's list, again without afterRun.
void TfrmBillReport::DirectPrintCommand() {
  if (!requireTemplates() || !requireName()) return;
  if (cbbPrinter_->currentText().trimmed().isEmpty()) {
    ui::ShowWarning(QStringLiteral("请选择打印机。"));
    cbbPrinter_->showPopup();
    return;
  }
  ReportTemplate t;
  ReportData d;
  if (!prepare(t, d)) return afterRun();
  try {
    const ReportDocument doc = layoutReport(t, d);
    if (!doc.warnings.isEmpty()) ui::ShowWarning(doc.warnings.join(QLatin1Char('\n')));
    printWithChoice(doc, true);
  } catch (const std::exception& e) {
    ui::ShowError(QStringLiteral("错误信息：") + errorText(e));
  }
  afterRun();
}

// The data is loaded as well so the designer can show it; the template is saved only when
// runDesigner returns true.
void TfrmBillReport::DesignCommand() {
  if (!requireTemplates() || !requireName()) return;
  ReportTemplate t;
  ReportData d;
  if (!prepare(t, d)) return afterRun();
  try {
    if (runDesigner(t, d)) saveReportObject(dm_, currentName(), writeTemplate(t));
  } catch (const std::exception& e) {
    ui::ShowError(QStringLiteral("错误信息：") + errorText(e));
  }
  afterRun();
}

// A blank answer, or the old name, does nothing. On success only this row's name changes in place,
// without reloading.
void TfrmBillReport::RenameCommand() {
  if (!requireTemplates() || !requireName()) return;
  const QString old = currentName();
  const QString answer =
      ui::InputText(QStringLiteral("更改名称"), QStringLiteral("请输入报表名称："), old).trimmed();
  if (answer.isEmpty() || answer == old.trimmed()) return;
  try {
    renameReport(dm_, old, answer);
  } catch (const std::exception& e) {
    ui::ShowError(QStringLiteral("更改失败：") + errorText(e));
    return;
  }
  const int row = lvReport_->currentRow();
  entries_[size_t(row)].name = answer;
  lvReport_->item(row, 1)->setText(answer);
}

// Only templates are required, not a current name; the row is checked after the input. Example:
// "abc" gives the invalid-number message, and the current number again does nothing. The new
// number is written into the row, but rows are not re-sorted until the next load.
void TfrmBillReport::OrderCommand() {
  if (!requireTemplates()) return;
  const QString answer =
      ui::InputText(QStringLiteral("更改序号"), QStringLiteral("请输入序号数字：")).trimmed();
  if (answer.isEmpty()) return;
  bool ok = false;
  const int n = answer.toInt(&ok);
  if (!ok) {
    ui::ShowInfo(QStringLiteral("不是合法的数字，请输入数字。"));
    return;
  }
  const int row = lvReport_->currentRow();
  if (row < 0) return;
  if (entries_[size_t(row)].orderNo == n) return;
  try {
    setReportOrder(dm_, entries_[size_t(row)].name, n);
  } catch (const std::exception& e) {
    ui::ShowError(QStringLiteral("修改失败：") + errorText(e));
    return;
  }
  entries_[size_t(row)].orderNo = n;
  lvReport_->item(row, 0)->setText(QString::number(n));
}

// After the erase, fillList rebuilds the grid and selects the first row again.
void TfrmBillReport::DeleteCommand() {
  if (!requireTemplates() || !requireName()) return;
  if (!ui::AskYesNo(QStringLiteral("是否要删除？"))) return;
  const int row = lvReport_->currentRow();
  try {
    deleteReport(dm_, entries_[size_t(row)].name);
  } catch (const std::exception& e) {
    ui::ShowError(QStringLiteral("删除失败：") + errorText(e));
    return;
  }
  entries_.erase(entries_.begin() + row);
  fillList();
}

// A visible row takes the palette's text colour and a hidden one grey; the row stays in the grid
// even when hidden rows are not shown.
void TfrmBillReport::SetVisibleCommand(bool visible) {
  if (!requireTemplates()) return;
  const int row = lvReport_->currentRow();
  if (row < 0) return;
  try {
    setReportVisible(dm_, entries_[size_t(row)].name, visible);
  } catch (const std::exception& e) {
    ui::ShowError(QStringLiteral("修改失败：") + errorText(e));
    return;
  }
  // The list changes at its next load.
  entries_[size_t(row)].visible = visible;
  for (int c = 0; c < 2; ++c)
    lvReport_->item(row, c)->setForeground(visible ? palette().text() : QBrush(Qt::gray));
}

// The extension is appended unless the suffix already matches it, ignoring case and its leading
// character. Example: "a.txt" becomes "a.txt" followed by the extension. The stored bytes are
// written as they are, and a short write counts as failure.
void TfrmBillReport::ExportCommand() {
  if (!requireTemplates() || !requireName()) return;
  QString file = ui::messenger().saveFileName(QStringLiteral("导出格式"), currentName(),
                                              TfrmImPortReport::fileFilter());
  if (file.isEmpty()) return;
  if (QFileInfo(file).suffix().toLower() != kTemplateExtension.mid(1)) file += kTemplateExtension;
  try {
    const auto obj = loadReportObject(dm_, currentName());
    if (!obj) throw PrintError(QStringLiteral("报表格式“%1”不存在。").arg(currentName()));
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(*obj) != obj->size())
      throw PrintError(f.errorString());
  } catch (const std::exception& e) {
    ui::ShowError(QStringLiteral("导出失败：") + errorText(e));
    return;
  }
  ui::ShowInfo(QStringLiteral("已成功导出到：") + file);
}

// Without a loaded list the import is refused. The dialog only checks the name and file; reading,
// checking and inserting happen here, and after success the list is reloaded.
void TfrmBillReport::ImportCommand() {
  if (!listLoaded_) {
    ui::ShowInfo(QStringLiteral("当前数据集不可用，请重新打开软件重试"));
    return;
  }
  TfrmImPortReport dlg(dm_, this);
  ui::runModal(dlg);
  if (!dlg.FisSelect) return;
  try {
    const QByteArray content = readTemplateFile(dlg.edtFile()->text());
    readTemplate(content);  // only templates of this program are taken in
    insertReport(dm_, dlg.edtName()->text().trimmed(), MyBillType, content, 1);
  } catch (const std::exception& e) {
    ui::ShowError(QStringLiteral("导入失败：") + errorText(e));
    return;
  }
  ui::ShowInfo(QStringLiteral("导入成功，如需更改显示顺序，可点击更改序号进行排序"));
  try {
    LoadReportList();
  } catch (const std::exception& e) {
    ui::ShowError(QStringLiteral("载入报表数据出错：") + errorText(e));
  }
}

// The period is set before ShowReport so loadData sees it; the dialog lives only for this call.
int ShowReport(data::Tdm& dm, TBillType type, const QString& billCode, QWidget* parent,
               const QDate& begin, const QDate& end) {
  TfrmBillReport dlg(dm, parent);
  dlg.FBeginDate = begin;
  dlg.FEndDate = end;
  return dlg.ShowReport(type, billCode);
}

int ShowReport(data::Tdm& dm, TBillType type, ReportDataset master, ReportDataset detail,
               QWidget* parent, const QDate& begin, const QDate& end) {
  TfrmBillReport dlg(dm, parent);
  dlg.FBeginDate = begin;
  dlg.FEndDate = end;
  return dlg.ShowReport(type, std::move(master), std::move(detail));
}

// The bill is read first so the dialog gets datasets and does not read them again; the
// missing-bill message is shown on its own, other print errors with the "打印出错" prefix.
void PrintBillOfForm(data::Tdm& dm, TBillType type, const QString& billCode, QWidget* parent) {
  PrintDatasets sets;
  try {
    sets = loadBillDatasets(dm, type, billCode);
  } catch (const PrintError& e) {
    if (e.message() == kMsgBillMissing)
      ui::ShowError(kMsgBillMissing);
    else
      ui::ShowError(QStringLiteral("打印出错，错误信息：") + e.message());
    return;
  } catch (const std::exception& e) {
    ui::ShowError(QStringLiteral("打印出错，错误信息：") + errorText(e));
    return;
  }
  ShowReport(dm, type, std::move(sets.master), std::move(sets.detail), parent);
}

// A blank code after the row check does nothing, without any message.
void PrintBillOfList(data::Tdm& dm, TBillType type, bool hasCurrentRow, const QString& billCode,
                     QWidget* parent) {
  if (!hasCurrentRow) {
    ui::ShowWarning(QStringLiteral("没有数据可打印。"));
    return;
  }
  if (billCode.trimmed().isEmpty()) return;
  ShowReport(dm, type, billCode, parent);
}

}  // namespace qm::printing
