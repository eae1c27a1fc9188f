#pragma once
// The .xlsx side of Workbook.h: the workbook's parts read as streams
// (ZipReader, XmlPull), each part refused past its unpacked limit, and only
// the cells the file holds visited: a sheet whose one value lies in
// XFD1048576 costs one cell. Cells come as the file stores them: shared and
// inline strings, numbers (dates by their cell format), booleans, and the
// stored result of a formula (the formula itself is not computed, so one
// linking another workbook reads as the value last saved with it).

#include <QString>
#include <functional>
#include <vector>

#include "engine/masterdata/Workbook.h"

namespace qm::masterdata::detail {

struct XlsxSink {
  std::function<void(const QString& name)> beginSheet;
  // One row with at least one cell, the cells in column order.
  std::function<void(int sheetRow, std::vector<WorkbookCell>&& cells)> row;
};

// Throws WorkbookError with the operator's message.
void readXlsx(const QString& path, qint64 maxPartBytes, const XlsxSink& sink);

}  // namespace qm::masterdata::detail
