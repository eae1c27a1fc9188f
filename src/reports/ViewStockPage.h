#pragma once
// The stock report TfrmViewStock ("库存查看"): the stock of every goods item
// in every warehouse, with the goods-class tree on the left, the filter bar
// on top ("按仓库查", the field search, the "数量小于" threshold) and the
// maintenance commands of the "更多" menu on STOCKINFO (engine:
// StockMaintenance.h). Rows of goods no longer in use are grey; rows of
// goods in use below the threshold red.
//
// The filters do not combine: a class shows that class (and the chosen
// warehouse), the warehouse list alone that warehouse, the search its field
// (and the chosen warehouse).

#include "engine/reports/ReportDefinition.h"
#include "engine/reports/StockMaintenance.h"
#include "ui/FormBase.h"
#include "forms/base/ListPages.h"

class QLabel;

namespace qm::ui {

class ClassTreeView;
class WarehouseBox;

// Messages of the page.
inline const QString kMsgNoStockData = QStringLiteral("没有库存数据。");
inline const QString kMsgCostFailed = QStringLiteral("修改成本失败。");

class TfrmViewStock : public TfrmBaseQueryManager {
  Q_OBJECT
 public:
  explicit TfrmViewStock(const PageEnv& env, QWidget* parent = nullptr);

  ClassTreeView* tvClass = nullptr;
  WarehouseBox* cbbStock = nullptr;  // 按仓库查
  QComboBox* cbbField = nullptr;     // 查询字段
  QLineEdit* edtKey = nullptr;       // 查询内容
  QCheckBox* cbxExact = nullptr;     // 精确查询
  QPushButton* btnSearch = nullptr;  // 查询(&S)
  QLineEdit* edtQty = nullptr;       // 数量小于
  QToolButton* btnWarn = nullptr;    // 库存提醒

  const reports::ReportDefinition& definition() const { return def_; }
  // The parameters of the last load.
  const reports::ReportParams& params() const { return params_; }
  // Loads with the filters of `p` (the settings' hiding rules added).
  void load(reports::ReportParams p);

  void RefreshRecord() override;  // no filter
  void PrintRecord() override;

  // The filter actions.
  void classChosen();
  void warehouseChosen();
  void runSearch();

  // "库存汇总提醒": the counts of the grid's rows (also shown in the panel).
  reports::StockReminder SummaryReminder();
  void DetailReminder();  // "库存明细提醒"

  // The "更多" commands.
  void SetCustomCost();
  void SetPresetCost();
  void SetLastPurchaseCost();
  void BatchPresetCost();
  void BatchLastPurchaseCost();
  void Recount();
  void DeleteStockRow();

 protected:
  void loadFirst() override;

 private:
  bool requireStockRows(const QString& message = kMsgNoStockData);
  reports::StockKey currentKey() const;
  std::vector<reports::StockKey> allKeys();
  QString warehouse() const;

  const reports::ReportDefinition& def_;
  reports::ReportParams params_;
};

// The stock warning window "库存警报簿": goods in use outside their limits.
class TfrmShowStockWarning : public TfrmBase {
  Q_OBJECT
 public:
  TfrmShowStockWarning(data::Tdm& dm, QWidget* parent = nullptr);
  ~TfrmShowStockWarning() override;
  DataGrid* DBGrid = nullptr;
  QPushButton* btnExcel = nullptr;  // 导出EXCEL(&E)
  // Loads the warning list (throws db::DbError).
  void load();

 protected:
  void done(int result) override;

 private:
  data::Tdm& dm_;
};

}  // namespace qm::ui
