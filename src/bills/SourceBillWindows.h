#pragma once
// The two small windows of the bill forms: the source bill chooser
// TfrmSelectDBill ("单据选择": the bills of one kind in a period, the lines
// of one of them to mark) and the recent-price window TfrmQueryPrice
// ("近期价格比较": the prices one goods item had on bills of one kind with
// one partner). Both read through one engine call each.
//
//   TfrmSelectDBill chooser(dm, bills::BillKind::JH, this);
//   chooser.ShowMe();
//   if (chooser.FIsSelect) for (const bills::BillLine& l : chooser.markedLines()) ...
//
//   TfrmQueryPrice prices(dm, bills::BillKind::XS, "S001", "K001", this);
//   prices.ShowMe();
//   if (!prices.FstrPrice.isEmpty()) ...

#include <QString>
#include <vector>

#include "engine/bills/Bill.h"
#include "engine/bills/SourceBills.h"
#include "ui/FormBase.h"

class QDateEdit;
class QPushButton;
class QTableWidget;

namespace qm::data {
class Tdm;
}

namespace qm::ui {

inline const QString kMsgNoSourceBill = QStringLiteral("没有单据信息。");
inline const QString kMsgMarkSourceLines = QStringLiteral("请选择商品明细。");
inline const QString kMsgNoPriceToChoose = QStringLiteral("没有数据可选择。");

class TfrmSelectDBill : public TfrmBase {
  Q_OBJECT
 public:
  TfrmSelectDBill(data::Tdm& dm, bills::BillKind sourceKind, QWidget* parent = nullptr);

  bool FIsSelect = false;  // the operator confirmed marked lines

  // This month's bills, the first one's lines; shown maximised and modally.
  void ShowMe();
  void Query();            // "查询"
  void loadLines(int row);  // a bill clicked
  void markAll(bool marked);  // "全选" / "全不选"
  void confirm();           // "确定(&S)", a double click on a bill
  // The marked lines in the order they were marked.
  std::vector<bills::BillLine> markedLines() const;
  void setMarked(int lineRow, bool marked);

  QDateEdit* dtpBegin = nullptr;
  QDateEdit* dtpEnd = nullptr;
  QPushButton* btnQuery = nullptr;
  QPushButton* btnAll = nullptr;
  QPushButton* btnNone = nullptr;
  QPushButton* btnOK = nullptr;
  QTableWidget* gdBills = nullptr;
  QTableWidget* gdLines = nullptr;

 private:
  void lineCheckChanged(int row);
  data::Tdm& dm_;
  bills::BillKind kind_;
  std::vector<bills::SourceBill> bills_;
  std::vector<bills::BillLine> lines_;
  std::vector<int> markOrder_;
  bool filling_ = false;
};

class TfrmQueryPrice : public TfrmBase {
  Q_OBJECT
 public:
  TfrmQueryPrice(data::Tdm& dm, bills::BillKind kind, const QString& spCode,
                 const QString& cusCode, QWidget* parent = nullptr);

  QString FstrPrice;  // the chosen price, plain decimal; empty when none

  // This month's prices; shown modally.
  void ShowMe();
  void Query();        // "查询"
  void choosePrice();  // "选择价格", a double click

  QDateEdit* dtpFrom = nullptr;
  QDateEdit* dtpTo = nullptr;
  QPushButton* btnQuery = nullptr;
  QPushButton* btnSelect = nullptr;
  QTableWidget* gdPrice = nullptr;

 private:
  data::Tdm& dm_;
  bills::BillKind kind_;
  QString spCode_, cusCode_;
  std::vector<bills::RecentPrice> prices_;
};

}  // namespace qm::ui
