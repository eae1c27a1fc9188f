#pragma once
// "查看" of the report pages: the bill of a line, read-only, in the entry
// form of its kind.

#include <QString>

class QWidget;

namespace qm::data {
class Tdm;
}

namespace qm::ui {

// Opens the bill `billCode` of kind `kind` ("XS", "JH", …) in view mode.
// Kinds whose entry form is not part of the program yet get an
// information box naming the bill.
void openBillForView(data::Tdm& dm, QWidget* parent, const QString& kind, const QString& billCode);

}  // namespace qm::ui
