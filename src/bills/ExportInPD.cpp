/*
 * A dialog that fills a two-column grid (barcode, quantity) of kRows rows from scanner text files.
 * The separator must be chosen in the combo before importing. Repeated imports fill blank rows and
 * add to a running count. Generate checks every filled row and accepts with iFlag set. The caller
 * then reads the rows through countedRows().
 */
#include "bills/ExportInPD.h"

#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "forms/base/InputDialogs.h"
#include "ui/Messages.h"

namespace qm::ui {

TfrmExportInPD::TfrmExportInPD(QWidget* parent) : TfrmBase(parent) {
  setObjectName(QStringLiteral("TfrmExportInPD"));
  setWindowTitle(QStringLiteral("盘点机数据导入"));
  cbbSeparator = new QComboBox(this);
  cbbSeparator->setObjectName(QStringLiteral("cbbSeparator"));
  cbbSeparator->addItems({QStringLiteral("逗号"), QStringLiteral("TAB制表符")});
  cbbSeparator->setEditable(false);  // typing is blocked
  // No separator is chosen at first; ImportFile refuses and opens the list until one is picked.
  cbbSeparator->setCurrentIndex(-1);
  lblCount = new QLabel(QStringLiteral("0"), this);
  lblCount->setObjectName(QStringLiteral("lblCount"));
  btnImport = new QPushButton(QStringLiteral("导入TXT文件"), this);
  btnImport->setObjectName(QStringLiteral("btnImport"));
  btnGenerate = new QPushButton(QStringLiteral("生成盘点"), this);
  btnGenerate->setObjectName(QStringLiteral("btnGenerate"));
  btnClear = new QPushButton(QStringLiteral("清空表格"), this);
  btnClear->setObjectName(QStringLiteral("btnClear"));
  gdData = new QTableWidget(kRows, 2, this);
  gdData->setObjectName(QStringLiteral("gdData"));
  gdData->setHorizontalHeaderLabels({QStringLiteral("条形码"), QStringLiteral("数量")});
  gdData->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  gdData->verticalHeader()->setDefaultSectionSize(22);

  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("分隔符"), this));
  top->addWidget(cbbSeparator);
  top->addWidget(new QLabel(QStringLiteral("共计行数"), this));
  top->addWidget(lblCount);
  top->addStretch();
  top->addWidget(btnImport);
  top->addWidget(btnGenerate);
  top->addWidget(btnClear);
  auto* hints = new QLabel(QStringLiteral("1.导入TXT文件，分成两列，即条码和数量，单次导入最多1000条\n"
                                          "2.导入文件后点生成盘点按钮即可把数据导入到盘点单中\n"
                                          "3.导入前请选择好条码与数量之间的分隔符，否则显示不正确"),
                           this);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(gdData, 1);
  layout->addWidget(hints);
  resize(520, 600);

  connect(btnImport, &QPushButton::clicked, this, &TfrmExportInPD::ImportFile);
  connect(btnGenerate, &QPushButton::clicked, this, &TfrmExportInPD::Generate);
  connect(btnClear, &QPushButton::clicked, this, &TfrmExportInPD::ClearGrid);
}

void TfrmExportInPD::ShowMe() {
  // Reset on each show, so only an accept from Generate leaves it true.
  iFlag = false;
  runModal(*this);
}

void TfrmExportInPD::ImportFile() {
  if (cbbSeparator->currentIndex() < 0) {
    ShowInfo(kMsgChooseSeparator);
    cbbSeparator->showPopup();
    return;
  }
  const QString path = messenger().openFileName(QStringLiteral("导入TXT文件"), QString(),
                                                QStringLiteral("txt文本文件 (*.txt)"));
  if (!path.isEmpty()) importPath(path);
}

bool TfrmExportInPD::importPath(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    ShowError(QStringLiteral("无法打开文件：") + path);
    return false;
  }
  int free = 0;
  int firstFree = -1;
  for (int r = 0; r < kRows; ++r)
    if (!gdData->item(r, 0) || gdData->item(r, 0)->text().trimmed().isEmpty()) {
      if (firstFree < 0) firstFree = r;
      ++free;
    }
  // The number of blank rows goes to readScannerFile along with the chosen separator.
  const bills::ScannerFile parsed = bills::readScannerFile(
      file,
      cbbSeparator->currentIndex() == 0 ? bills::ScannerSeparator::Comma
                                        : bills::ScannerSeparator::Tab,
      free);
  int r = 0;
  // Parsed rows go into blank rows in order, skipping filled ones: with rows 0, 1 and 3 filled,
  // three rows land in 2, 4 and 5.
  for (const bills::ScannerRow& row : parsed.rows) {
    while (r < kRows && gdData->item(r, 0) && !gdData->item(r, 0)->text().trimmed().isEmpty()) ++r;
    if (r >= kRows) break;
    gdData->setItem(r, 0, new QTableWidgetItem(row.barcode));
    gdData->setItem(r, 1, new QTableWidgetItem(row.qty.toString()));
    ++r;
  }
  count_ += static_cast<int>(parsed.rows.size());
  lblCount->setText(QString::number(count_));
  const QString problems = bills::scannerFileMessage(parsed, kRows);
  if (!problems.isEmpty()) ShowWarning(problems);
  return true;
}

void TfrmExportInPD::ClearGrid() {
  if (!AskYesNo(QStringLiteral("确定要清除表格中的数据吗？"))) return;
  // clearContents removes the items but keeps all kRows rows.
  gdData->clearContents();
  count_ = 0;
  lblCount->setText(QStringLiteral("0"));
}

// Stops at the first filled row whose quantity is missing, unparsable or beyond ±kScannerMaxQty
// (the limits themselves pass). The message uses 1-based rows, so index 4 reports 第5行.
void TfrmExportInPD::Generate() {
  bool any = false;
  for (int r = 0; r < kRows; ++r) {
    const QTableWidgetItem* code = gdData->item(r, 0);
    if (!code || code->text().trimmed().isEmpty()) continue;
    any = true;
    const QTableWidgetItem* qty = gdData->item(r, 1);
    const std::optional<Money> q = qty ? Money::parse(qty->text().trimmed()) : std::nullopt;
    if (!q) {
      ShowInfo(QStringLiteral("第%1行的数量不是合法的数字").arg(r + 1));
      return;
    }
    if (*q > bills::kScannerMaxQty || *q < -bills::kScannerMaxQty) {
      ShowInfo(QStringLiteral("第%1行的数量超出范围（绝对值不能超过%2）")
                   .arg(r + 1)
                   .arg(bills::kScannerMaxQty.toString()));
      return;
    }
  }
  if (!any) {
    ShowInfo(kMsgImportScannerFile);
    return;
  }
  iFlag = true;
  accept();
}

// Entries run up to the last filled row. Blank rows in between become entries with an empty
// barcode and a default quantity, so filled rows 0 and 2 give three entries. An unparsable
// quantity becomes Money().
std::vector<bills::CountedBarcode> TfrmExportInPD::countedRows() const {
  std::vector<bills::CountedBarcode> out;
  int last = -1;
  for (int r = 0; r < kRows; ++r)
    if (gdData->item(r, 0) && !gdData->item(r, 0)->text().trimmed().isEmpty()) last = r;
  for (int r = 0; r <= last; ++r) {
    bills::CountedBarcode c;
    if (gdData->item(r, 0)) c.barcode = gdData->item(r, 0)->text().trimmed();
    if (!c.barcode.isEmpty() && gdData->item(r, 1))
      c.qty = Money::parse(gdData->item(r, 1)->text().trimmed()).value_or(Money());
    out.push_back(c);
  }
  return out;
}

// The running total shown in lblCount, raised by each import and reset by ClearGrid.
int TfrmExportInPD::rowCount() const { return count_; }

}  // namespace qm::ui
