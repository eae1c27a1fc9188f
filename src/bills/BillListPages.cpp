#include "bills/BillListPages.h"

#include "bills/StockBills.h"
#include "bills/TradeBills.h"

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

// The transfer and stocktake forms come with their own work.
TfrmCKDB::TfrmCKDB(const PageEnv& env, QWidget* parent)
    : TfrmBillList(env, billListDef(BillKind::DB), {}, parent) {}

TfrmKCPD::TfrmKCPD(const PageEnv& env, QWidget* parent)
    : TfrmBillList(env, billListDef(BillKind::PD), {}, parent) {}

}  // namespace qm::ui
