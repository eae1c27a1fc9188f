#pragma once
// TfrmZlSp, the goods page "商品资料管理": the class tree of ZlSpClass on
// the left, the search bar with "不显示已停用商品", "批量选择" ("全选",
// "全清") and "打印标签条码" over the grid of goods (stopped goods in
// grey), the goods dialog for new and changed goods, the delete rules
// (single and marked rows), and in "更多" the pinyin short codes and the
// five batch commands. Batch commands act on the marked rows while
// "批量选择" is ticked, otherwise on every row the list shows.
//
// "导入" (the print button) opens the goods import dialog TfrmExcelToSp and
// reloads the list; "打印标签条码" opens the label dialog TfrmPrintBarCode.

#include <QStringList>

#include "forms/base/ListPages.h"

class QCheckBox;
class QRadioButton;

namespace qm::ui {

class ClassTreeView;

class TfrmZlSp : public TfrmBaseBaseInfoLeftManager {
  Q_OBJECT
 public:
  explicit TfrmZlSp(const PageEnv& env);

  ClassTreeView* classTree() const { return tree_; }
  QCheckBox* cbxHideStopped = nullptr;  // "不显示已停用商品"
  QCheckBox* cbxBatch = nullptr;        // "批量选择"
  QRadioButton* rbAll = nullptr;        // "全选"
  QRadioButton* rbClear = nullptr;      // "全清"
  QPushButton* btnLabel = nullptr;      // "打印标签条码"
  // The "更多" additions.
  QAction* actShortCodes = nullptr;  // "生成拼音简码"
  QAction* actStop = nullptr;        // "批量停用当前表格中的商品"
  QAction* actStart = nullptr;       // "批量启用当前表格中的商品"
  QAction* actHigh = nullptr;        // "批量设置当前表格的商品上限"
  QAction* actLow = nullptr;         // "批量设置当前表格的商品下限"
  QAction* actClass = nullptr;       // "批量设置当前表格的商品分类"

  // The codes of the rows the list shows, in the order shown (every row,
  // fetched to the end).
  QStringList shownCodes();
  // The codes of the marked rows, in the order shown.
  QStringList markedCodes() const;

  void AddRecord() override;
  void EditRecord() override;
  void DelRecord() override;
  void RefreshRecord(const data::QueryCondition& AWhere) override;
  void FillSearchFields() override;
  void PrintRecord() override;  // "导入"

 public slots:
  void generateShortCodes();  // "生成拼音简码"
  void batchStop();           // "批量停用当前表格中的商品"
  void batchStart();          // "批量启用当前表格中的商品"
  void batchHigh();           // "批量设置当前表格的商品上限"
  void batchLow();            // "批量设置当前表格的商品下限"
  void batchClass();          // "批量设置当前表格的商品分类"
  void printLabels();         // "打印标签条码"
  void hideStoppedClicked(bool on);
  void batchModeClicked(bool on);

 signals:
  // The goods dialog or the class dialog is about to run modally (tests
  // drive it).
  void dialogOpened(QDialog* dialog);

 protected:
  void loadFirst() override;

 private:
  enum class Command { Stop, Start, High, Low, Class };
  void runBatch(Command command);
  void runGoodsDialog(bool adding);
  bool hasRows() const;

  ClassTreeView* tree_ = nullptr;
};

}  // namespace qm::ui
