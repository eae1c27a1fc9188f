#pragma once
// The size of a bill form and the widths of its line grid's columns, kept
// per form in GridDB/<form name>.ini of the program folder:
//
//   [FormXY]          [FormGrid]
//   X=916             1=80        (one key per column 1..last: its width,
//   Y=599             14=-1        -1 while the column is hidden)
//
// Without the file a form keeps its designed size and widths.

#include <QString>

class QWidget;

namespace qm::ui {

class BillLineGrid;

constexpr int kBillFormDefaultWidth = 916;
constexpr int kBillFormDefaultHeight = 599;
constexpr int kBillColumnDefaultWidth = 80;

// AppDir + "GridDB/" + formName + ".ini".
QString billFormInfoPath(const QString& appDir, const QString& formName);

// SaveFormInfo: writes the form's size and the grid's widths; failures are
// ignored (false).
bool SaveFormInfo(const QString& appDir, const QString& formName, const QWidget* form,
                  const BillLineGrid* grid);
// GetFormInfo: only when the file exists: the size (defaults 916 × 599),
// then every key of FormGrid sets the width of the column of that index
// (default 80). False when there was no file.
bool GetFormInfo(const QString& appDir, const QString& formName, QWidget* form, BillLineGrid* grid);

}  // namespace qm::ui
