#pragma once
// TfrmImPortReport "导入报表格式": a name and a template file for the print
// dialog's "导入格式".

#include <QDialog>

#include "engine/db/Database.h"

class QLineEdit;
class QPushButton;

namespace qm::printing {

class TfrmImPortReport : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmImPortReport(db::Connection& conn, QWidget* parent = nullptr);

  QLineEdit* edtName() const { return edtName_; }
  QLineEdit* edtFile() const { return edtFile_; }
  QPushButton* btnFile() const { return btnFile_; }
  QPushButton* btnImport() const { return btnImport_; }
  QPushButton* btnClose() const { return btnClose_; }
  // Set by "导入" when every check passed.
  bool FisSelect = false;

  // The filter of template files (import and export).
  static QString fileFilter();

 private:
  void chooseFile();
  void importClicked();

  db::Connection& conn_;
  QLineEdit* edtName_;
  QLineEdit* edtFile_;
  QPushButton* btnFile_;
  QPushButton* btnImport_;
  QPushButton* btnClose_;
};

}  // namespace qm::printing
