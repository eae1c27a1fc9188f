/*
 * Builds the entry form for a bill kind on the shared data module, parented to `parent`. Ownership
 * passes to the caller through a base-form pointer.
 */
#include "bills/BillForms.h"

#include "bills/SXCHBill.h"
#include "bills/StockBills.h"
#include "bills/TradeBills.h"
#include "bills/TransferBills.h"

namespace qm::ui {

std::unique_ptr<TfrmBaseBillForm> makeBillFormOf(bills::BillKind kind, data::Tdm& dm,
                                                 QWidget* parent) {
  using bills::BillKind;
  switch (kind) {
    case BillKind::XS:
      return std::make_unique<TfrmSXCHBill>(dm, parent);
    case BillKind::XT:
      return std::make_unique<TfrmSXTHBill>(dm, parent);
    case BillKind::JH:
      return std::make_unique<TfrmCKJHBill>(dm, parent);
    case BillKind::TH:
      return std::make_unique<TfrmCKTHBill>(dm, parent);
    case BillKind::RK:
      return std::make_unique<TfrmSPRKBill>(dm, parent);
    case BillKind::CK:
      return std::make_unique<TfrmSPCKBill>(dm, parent);
    case BillKind::DB:
      return std::make_unique<TfrmCKDBBill>(dm, parent);
    case BillKind::PD:
      return std::make_unique<TfrmKCPDBill>(dm, parent);
  }
  // This is reached only for a value outside the eight listed kinds, because every listed case
  // returns. Callers must check for nullptr.
  return nullptr;
}

}  // namespace qm::ui
