#pragma once
// The open-bill chooser "单据选择（双击选择）" (`TfrmSelectBill`): the open
// bills of one trading unit that a receipt (or payment) can settle, dated
// within a period (this month at first), with check boxes for choosing
// several. A double click or "选择" chooses: the checked rows, or the
// current row when none is checked.
//
//   TfrmSelectBill chooser(dm, this);
//   chooser.FCusCode = "C001";
//   chooser.ShowMe("XS");                // "JH" for a payment
//   if (chooser.FisSelect) for (const finance::OpenBill& b : chooser.chosen()) ...

#include <QString>
#include <vector>

#include "engine/finance/MoneyBill.h"
#include "ui/FormBase.h"

class QDateEdit;
class QPushButton;

namespace qm::data {
class Tdm;
}

namespace qm::ui {

class DataGrid;

class TfrmSelectBill : public TfrmBase {
  Q_OBJECT
 public:
  explicit TfrmSelectBill(data::Tdm& dm, QWidget* parent = nullptr);
  ~TfrmSelectBill() override;

  QString FCusCode;
  QString FstrBillType;  // "XS" (receipts) or "JH" (payments)
  bool FisSelect = false;

  // Loads the list for FCusCode and bill type and shows the chooser
  // modally (runModal).
  void ShowMe(const QString& billType);
  // "查询": reloads with the dates shown.
  void Query();
  // "选择" and the double click.
  void Select();
  // The chosen bills in list order (valid when FisSelect).
  const std::vector<finance::OpenBill>& chosen() const { return chosen_; }

  QDateEdit* dtpBegin = nullptr;
  QDateEdit* dtpEnd = nullptr;
  QPushButton* btnQuery = nullptr;
  QPushButton* btnSelect = nullptr;
  DataGrid* DBGrid1 = nullptr;

 private:
  finance::MoneyBillKind kind() const;
  finance::OpenBill billAt(int sourceRow) const;

  data::Tdm& dm_;
  std::vector<finance::OpenBill> chosen_;
};

}  // namespace qm::ui
