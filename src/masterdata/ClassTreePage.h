#pragma once
// What the trading-unit and employee pages share: a master-data page with
// the search bar and the class tree of its class table on the left (the
// root lists everything, a class its records and those of its
// sub-classes), "分类操作" editing the classes, records whose state column
// is false drawn grey, "导入" in place of the print button, and
// "生成拼音简码" in the "更多" menu. The concrete page configures the grid
// and fills in the operations.

#include <QDialog>
#include <QStringList>

#include "ui/ErrorText.h"
#include "forms/base/ListPages.h"

class QAction;

namespace qm::ui {

class ClassTreeView;

class TfrmClassTreeInfoPage : public TfrmBaseBaseInfoLeftManager {
  Q_OBJECT
 public:
  struct Config {
    QString formName;    // frmZlCustom
    QString caption;     // "客户供应商资料管理"
    QString table;       // ZLCUSTOM: column settings and captions
    QString module;      // mmCustom: the operator's rights
    QString classTable;  // ZlCustomClass
    QString treeHint;    // tool tip of the tree; empty: none
    QString codeField;   // CUSCODE
    QString stateField;  // CUSSTATE: false rows are grey
  };
  TfrmClassTreeInfoPage(const PageEnv& env, const Config& config);

  ClassTreeView* classTree() const { return tree_; }
  QAction* actShortCodes = nullptr;  // "更多" → "生成拼音简码"

  // The code of the current row; empty when there is none.
  QString currentCode() const;
  // The codes of every row the list shows, in the order shown (fetched to
  // the end).
  QStringList shownCodes();
  // The list is open and has rows.
  bool hasRows() const;
  // Selects the row of `code` when the list shows it.
  bool selectCode(const QString& code);

 public slots:
  // "生成拼音简码".
  virtual void generateShortCodes() {}

 signals:
  // A record dialog is about to run modally (tests drive it).
  void dialogOpened(QDialog* dialog);

 protected:
  void loadFirst() override;
  // Runs a record dialog made by `make` with `run` (AddRecord / EditRecord);
  // a failure to make it shows "打开窗体失败。" and its text. The list is
  // reloaded when something was saved, and goes to `lastCode` of the dialog.
  template <typename Dialog, typename Make, typename Run>
  void runRecordDialog(Make make, Run run);

 private:
  void reloadAt(const QString& code);

  Config config_;
  ClassTreeView* tree_ = nullptr;
};

template <typename Dialog, typename Make, typename Run>
void TfrmClassTreeInfoPage::runRecordDialog(Make make, Run run) {
  int result = QDialog::Rejected;
  int saved = 0;
  QString code;
  try {
    auto dialog = make();
    emit dialogOpened(dialog.get());
    result = run(*dialog);
    saved = dialog->savedRecords();
    code = dialog->lastCode();
  } catch (const std::exception& e) {
    ShowError(QStringLiteral("打开窗体失败。") + errorText(e));
    return;
  }
  if (result == QDialog::Accepted || saved > 0) reloadAt(code);
}

}  // namespace qm::ui
