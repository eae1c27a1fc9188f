#pragma once
// Barcodes and QR codes through libzint, as page elements (bars as filled
// rectangles, the human-readable text as text).

#include <QRectF>
#include <QString>
#include <vector>

#include "engine/printing/PageModel.h"

namespace qm::printing {

// The barcode kinds a template may name. "auto" draws EAN-13 when the data
// is a valid EAN-13 (13 digits, right check digit), else Code 128.
QStringList barcodeTypes();  // "code128", "ean13", "qr", "auto"

bool isValidEan13(const QString& data);

// The symbol of `data` fitted into `rect` (mm). Returns false and sets
// `error` when the data cannot be encoded (for example letters in EAN-13).
bool barcodeElements(const QString& type, const QString& data, const QRectF& rect,
                     std::vector<PageElement>& out, QString* error);

}  // namespace qm::printing
