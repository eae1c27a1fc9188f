#pragma once
// What a report prints: the master dataset "主表" (its current row), the
// detail dataset "从表" (all rows), the variables and the functions a
// template may call.

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "engine/data/CompanyHeader.h"
#include "engine/db/Database.h"

namespace qm::printing {

inline const QString kMasterName = QStringLiteral("主表");
inline const QString kDetailName = QStringLiteral("从表");

// The number of line rows a bill page is laid out for.
constexpr int kDefaultSumRow = 10;

struct ReportDataset {
  QStringList columns;  // upper case
  std::vector<std::vector<db::Value>> rows;

  int columnIndex(const QString& name) const;  // case-insensitive, -1 when absent
  int rowCount() const { return int(rows.size()); }
};

// The account set's display formats, used by items whose format is
// "money", "price" or "count" and by number columns without a format.
struct ReportFormats {
  QString money = QStringLiteral("0.00");
  QString price = QStringLiteral("0.00");
  QString count = QStringLiteral("0.");
};

struct ReportData {
  ReportDataset master;  // the current row is row masterRow
  int masterRow = 0;
  ReportDataset detail;
  int sumRow = kDefaultSumRow;
  QDate beginDate, endDate;  // dBeginDate, dEndDate
  data::CompanyHeader company;
  ReportFormats formats;
  // GetDepotName: a warehouse name by its id; empty when not given.
  std::function<QString(std::int64_t)> depotName;
};

}  // namespace qm::printing
