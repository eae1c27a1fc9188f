#pragma once
// The page model on a printer.

#include <QString>
#include <QStringList>

#include "engine/printing/PageModel.h"

class QPrinter;

namespace qm::printing {

// Prints every page (or pages from..to, 1-based, when the printer asks for
// a range). Returns false with a message when the printer cannot start.
bool printDocument(QPrinter& printer, const ReportDocument& doc, QString* error = nullptr);

// The names of the installed printers.
QStringList installedPrinters();

}  // namespace qm::printing
