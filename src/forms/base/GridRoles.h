#pragma once
// Item roles the list models of the program share with the grid helpers.

#include <Qt>

namespace qm::ui {

// The exact amount of a money, price or quantity cell (qm::Money).
constexpr int kMoneyRole = Qt::UserRole + 1;
// Horizontal header: the column's field name as the query names it
// (BILLCODE), whatever title the column shows.
constexpr int kFieldNameRole = Qt::UserRole + 2;
// The display format of a money, price or quantity cell ("#,##0.00"); the
// export gives its cells the same format.
constexpr int kDisplayFormatRole = Qt::UserRole + 3;

}  // namespace qm::ui
