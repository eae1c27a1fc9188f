#pragma once
// The settlement-account drop-down of the money windows: a WarehouseBox
// (no typing) refilled with the accounts in use, code + ")" + name, every
// time it drops down; the shown account stays chosen.

namespace qm::data {
class Tdm;
}

namespace qm::ui {

class WarehouseBox;

// Refills `box` now (a failure to read shows the error and leaves it empty
// but for the shown account).
void fillAccountBox(data::Tdm& dm, WarehouseBox& box);
// Makes `box` refill itself on every drop-down.
void keepAccountBoxFilled(data::Tdm& dm, WarehouseBox& box);

}  // namespace qm::ui
