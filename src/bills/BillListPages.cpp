/*
 * Seven list pages, each tying one bill kind's list definition to the bill form class built
 * through makeBillForm. Caption, query, columns, search fields and commands all come from
 * TfrmBillList and the definition row, so these classes hold no behaviour of their own. A new list
 * of this kind needs only another such constructor.
 */
#include "bills/BillListPages.h"

#include "bills/StockBills.h"
#include "bills/TradeBills.h"
#include "bills/TransferBills.h"

namespace qm::ui {

using bills::BillKind;
using bills::billListDef;

TfrmSXTH::TfrmSXTH(const PageEnv& env, QWidget* parent)
    : TfrmBillList(env, billListDef(BillKind::XT), makeBillForm<TfrmSXTHBill>, parent) {}

TfrmCKJH::TfrmCKJH(const PageEnv& env, QWidget* parent)
    : TfrmBillList(env, billListDef(BillKind::JH), makeBillForm<TfrmCKJHBill>, parent) {}

TfrmCKTH::TfrmCKTH(const PageEnv& env, QWidget* parent)
    : TfrmBillList(env, billListDef(BillKind::TH), makeBillForm<TfrmCKTHBill>, parent) {}

TfrmSPRK::TfrmSPRK(const PageEnv& env, QWidget* parent)
    : TfrmBillList(env, billListDef(BillKind::RK), makeBillForm<TfrmSPRKBill>, parent) {}

TfrmSPCK::TfrmSPCK(const PageEnv& env, QWidget* parent)
    : TfrmBillList(env, billListDef(BillKind::CK), makeBillForm<TfrmSPCKBill>, parent) {}

TfrmCKDB::TfrmCKDB(const PageEnv& env, QWidget* parent)
    : TfrmBillList(env, billListDef(BillKind::DB), makeBillForm<TfrmCKDBBill>, parent) {}

TfrmKCPD::TfrmKCPD(const PageEnv& env, QWidget* parent)
    : TfrmBillList(env, billListDef(BillKind::PD), makeBillForm<TfrmKCPDBill>, parent) {}

}  // namespace qm::ui
