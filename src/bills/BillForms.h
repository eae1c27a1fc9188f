#pragma once
// The bill form of each bill kind, for a window that opens a bill by its
// kind (the report pages' "查看", the lists).

#include <memory>

#include "engine/bills/BillKinds.h"

class QWidget;

namespace qm::data {
class Tdm;
}

namespace qm::ui {

class TfrmBaseBillForm;

// The entry form of `kind`, parented to `parent`; nullptr for a kind whose
// form the program does not have.
std::unique_ptr<TfrmBaseBillForm> makeBillFormOf(bills::BillKind kind, data::Tdm& dm,
                                                 QWidget* parent);

}  // namespace qm::ui
