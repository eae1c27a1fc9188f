#pragma once
// The goods chooser TfrmSelectSp ("商品选择"): the bill forms and report
// filters pick one or several goods items with it. Only goods in use are
// offered. A class tree on the left filters by class; the search box finds
// a text in code, name, model/size (规格型号), barcode, pinyin short code, note,
// brand and colour (the text is a parameter of the query).
//
// Typical use from a bill form:
//
//   TfrmSelectSp chooser(dm, this);
//   chooser.FCKName = ckName;            // shows the stock in that warehouse
//   chooser.setSearchText(typed);        // optional: searched at opening
//   chooser.ShowSpInfo(QStringLiteral("XS"));   // modal
//   if (chooser.FIsSelect)
//     for (const ChosenGoods& g : chooser.selectedGoods()) ...
//
// A barcode scan that found several goods shows just those:
//   chooser.setBarcodeFilter(barcode);   // sets bIsSnScan
//
// Tests drive the open chooser through QTimer::singleShot, or without
// showing it: prepare(kind) loads it as ShowSpInfo would, then the slots
// search(), choose(), selectAll() … act as the buttons.

#include <QString>
#include <vector>

#include "engine/common/Money.h"
#include "ui/FormBase.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace qm::data {
class Tdm;
}

namespace qm::ui {

class ClassTreeView;
class DataGrid;
struct GoodsChooserFilter;

// One chosen goods item, as the caller copies it into a bill line.
struct ChosenGoods {
  QString code;       // SPCODE
  QString name;       // SPNAME
  QString modelSize;  // SPKG
  QString unit;       // SPDW
  QString barcode;    // SPSN
  QString brand;      // SPPINPAI
  QString colour;     // SPCOLOR
  QString note;       // SPNOTE
  Money inPrice;      // SPINPRICE, preset purchase price
  Money outPrice;     // SPOUTPRICE, preset sales price
  // The price of the bill kind: the purchase price for JH, RK, PD, DB, SC,
  // LT, TH, LR; the sales price for XS, CK, XT; zero for any other kind.
  Money price;
};

// Which preset price a bill kind shows ("XS" → Out, "JH" → In, "" → None).
enum class GoodsPriceColumn { None, In, Out };
GoodsPriceColumn priceColumnOfBillKind(const QString& billKind);

// The grey hint of the empty search box.
inline const QString kGoodsSearchHint =
    QStringLiteral("输入编码、名称、规格、条码、拼音码等关键字按回车键搜索");

class TfrmSelectSp : public TfrmBase {
  Q_OBJECT
 public:
  TfrmSelectSp(data::Tdm& dm, QWidget* parent = nullptr);
  ~TfrmSelectSp() override;

  // ---- set by the caller before ShowSpInfo ----
  // Warehouse name: when not empty, clicking a row shows that goods item's
  // stock in this warehouse ("当前仓库该商品库存数量：").
  QString FCKName;
  // True when the list is already given (setBarcodeFilter): ShowSpInfo then
  // does not load the full list.
  bool bIsSnScan = false;
  void setCKName(const QString& warehouse) { FCKName = warehouse; }
  void setBillKind(const QString& kind) { billKind_ = kind.trimmed().toUpper(); }
  const QString& billKind() const { return billKind_; }
  // Text searched for when the chooser opens (instead of the full list).
  void setSearchText(const QString& text) { initialSearch_ = text; }
  // Offers only the goods in use with exactly this barcode; sets bIsSnScan.
  void setBarcodeFilter(const QString& barcode);

  // ---- read by the caller afterwards ----
  // True when the operator confirmed a choice.
  bool FIsSelect = false;
  // The marked rows in list order (at least one when FIsSelect).
  std::vector<ChosenGoods> selectedGoods() const;
  // The row last touched (the current row), when there is one.
  bool currentGoods(ChosenGoods* out) const;

  // ShowSpInfo: prepare(billKind) and exec(). Returns exec()'s result.
  int ShowSpInfo(const QString& billKind);
  // Loads the class tree and the list (unless bIsSnScan), restores the
  // grid layout and shows the price column of the kind, without showing
  // the window.
  void prepare(const QString& billKind);

  // ---- controls, by their component names ----
  QLineEdit* edtSearch() const { return edtSearch_; }
  QTableView* gdGrid() const;
  DataGrid* dataGrid() const { return grid_; }
  ClassTreeView* classTree() const { return tree_; }
  QPushButton* btnSelect() const { return btnSelect_; }
  QPushButton* btnAll() const { return btnAll_; }
  QPushButton* btnClear() const { return btnClear_; }
  QPushButton* btnAdd() const { return btnAdd_; }
  QPushButton* btnClose() const { return btnClose_; }
  QLabel* lblStock() const { return lblStock_; }  // "当前仓库该商品库存数量：…"
  int rowCount() const;
  int markedCount() const;
  // The codes of the rows shown, in order.
  QStringList shownCodes() const;
  // The empty search box shows the grey hint.
  bool isHintShown() const;

 public slots:
  // Enter in the search box: searches the text (the hint or an empty text
  // does nothing).
  void search();
  // Loads every goods item in use of the selected class (the root: all).
  void loadByClass();
  // "选择" / double click / Enter in the grid.
  void choose();
  void selectAll();  // "全选"
  void clearAll();   // "全清"
  void addGoods();   // "新增"
  // Marks or unmarks one row (as a click in its check box).
  void setMarked(int row, bool marked);
 signals:
  // The goods dialog of "新增" is about to run modally (tests drive it).
  void editDialogOpened(QDialog* dialog);

 public slots:
  // Makes `row` the current row (and shows its stock when FCKName is set).
  void setCurrentRow(int row);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void done(int result) override;

 private:
  void buildLayout();
  void loadRows(const GoodsChooserFilter& filter);
  void afterLoad();
  void showStockOf(int row);
  void applyPriceColumns();

  data::Tdm& dm_;
  QString billKind_;
  QString initialSearch_;
  QString barcode_;
  bool suppressClassLoad_ = false;
  ClassTreeView* tree_ = nullptr;
  QLineEdit* edtSearch_ = nullptr;
  DataGrid* grid_ = nullptr;
  QPushButton* btnSelect_ = nullptr;
  QPushButton* btnAll_ = nullptr;
  QPushButton* btnClear_ = nullptr;
  QPushButton* btnAdd_ = nullptr;
  QPushButton* btnClose_ = nullptr;
  QLabel* lblHintText_ = nullptr;
  QLabel* lblStock_ = nullptr;
};

}  // namespace qm::ui
