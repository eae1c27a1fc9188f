#pragma once
// The sales delivery list TfrmSXCH ("销售送货单管理"): this period's sales
// deliveries with their lines, opening the sales delivery bill. The bill
// list of kind XS (BillListPage.h); opened by the menu item "销售送货管理"
// (mmSXCH).

#include "bills/BillListPage.h"

namespace qm::ui {

class TfrmSXCH : public TfrmBillList {
  Q_OBJECT
 public:
  explicit TfrmSXCH(const PageEnv& env, QWidget* parent = nullptr);
};

}  // namespace qm::ui
