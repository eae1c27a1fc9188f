/*
 * The dialog collects a name and a template file for the print dialog's import. It only checks
 * them; the caller reads the file and inserts the template after the modal run, and only when
 * FisSelect is true.
 */
#include "printing/ImportReport.h"

#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include "engine/printing/ReportStore.h"
#include "engine/printing/ReportTemplate.h"
#include "ui/Messages.h"

namespace qm::printing {

// The extension is used both here and by the export's file name check in the print dialog.
QString TfrmImPortReport::fileFilter() {
  return QStringLiteral("报表格式文件 (*%1)").arg(kTemplateExtension);
}

TfrmImPortReport::TfrmImPortReport(db::Connection& conn, QWidget* parent)
    : QDialog(parent), conn_(conn) {
  setObjectName(QStringLiteral("TfrmImPortReport"));
  setWindowTitle(QStringLiteral("导入报表格式"));
  auto* form = new QFormLayout(this);
  edtName_ = new QLineEdit(this);
  edtName_->setObjectName(QStringLiteral("edtName"));
  form->addRow(QStringLiteral("输入格式名称"), edtName_);
  auto* fileRow = new QHBoxLayout;
  edtFile_ = new QLineEdit(this);
  edtFile_->setObjectName(QStringLiteral("edtFile"));
  // Read-only, so the path comes only from chooseFile.
  edtFile_->setReadOnly(true);
  btnFile_ = new QPushButton(QStringLiteral("..."), this);
  btnFile_->setObjectName(QStringLiteral("btnFile"));
  fileRow->addWidget(edtFile_, 1);
  fileRow->addWidget(btnFile_);
  form->addRow(QStringLiteral("选择格式文件"), fileRow);
  auto* buttons = new QHBoxLayout;
  btnImport_ = new QPushButton(QStringLiteral("导入"), this);
  btnImport_->setObjectName(QStringLiteral("btnImport"));
  btnClose_ = new QPushButton(QStringLiteral("关闭"), this);
  btnClose_->setObjectName(QStringLiteral("btnClose"));
  buttons->addStretch();
  buttons->addWidget(btnImport_);
  buttons->addWidget(btnClose_);
  form->addRow(buttons);
  connect(btnFile_, &QPushButton::clicked, this, &TfrmImPortReport::chooseFile);
  connect(btnImport_, &QPushButton::clicked, this, &TfrmImPortReport::importClicked);
  connect(btnClose_, &QPushButton::clicked, this, &QDialog::reject);
  resize(420, 130);
}

void TfrmImPortReport::chooseFile() {
  const QString f =
      ui::messenger().openFileName(QStringLiteral("选择格式文件"), QString(), fileFilter());
  if (!f.isEmpty()) edtFile_->setText(f);
}

// The checks run in order: a name, a file, a name not yet stored, a file that still exists. A
// database error shows "导入失败：" and stops. Only when all pass is FisSelect set and the dialog
// accepted; "关闭" rejects and leaves FisSelect false.
void TfrmImPortReport::importClicked() {
  if (edtName_->text().trimmed().isEmpty()) {
    ui::ShowInfo(QStringLiteral("请输入报表格式名称。"));
    edtName_->setFocus();
    return;
  }
  if (edtFile_->text().trimmed().isEmpty()) {
    ui::ShowInfo(QStringLiteral("请选择格式文件。"));
    return;
  }
  bool exists = false;
  try {
    exists = reportNameExists(conn_, edtName_->text().trimmed());
  } catch (const db::DbError& e) {
    ui::ShowError(QStringLiteral("导入失败：") + e.text());
    return;
  }
  if (exists) {
    ui::ShowInfo(QStringLiteral("已存在该格式名称，请重新输入另外一个名称。"));
    return;
  }
  if (!QFileInfo::exists(edtFile_->text())) {
    ui::ShowInfo(QStringLiteral("选择的格式文件已不存在，请重新选择。"));
    return;
  }
  FisSelect = true;
  accept();
}

}  // namespace qm::printing
