/*
 * Wires the sales list to the XS list definition and a factory for the sales delivery bill form.
 */
#include "bills/SalesListPage.h"

#include "bills/SXCHBill.h"

namespace qm::ui {

TfrmSXCH::TfrmSXCH(const PageEnv& env, QWidget* parent)
    : TfrmBillList(env, bills::billListDef(bills::BillKind::XS), makeBillForm<TfrmSXCHBill>,
                   parent) {}

}  // namespace qm::ui
