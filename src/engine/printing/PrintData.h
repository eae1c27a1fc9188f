#pragma once
// The datasets each print kind hands its template, read through the engine:
// a bill's header row (its list query restricted to its code) and its lines;
// a report kind's rows for a period. Also the printed mark and the report
// data (variables) of a run.

#include <QDate>
#include <QString>
#include <stdexcept>

#include "engine/common/SysSet.h"
#include "engine/data/NamedQueries.h"
#include "engine/db/Database.h"
#include "engine/printing/PrintKinds.h"
#include "engine/printing/ReportData.h"

namespace qm::printing {

class PrintError : public std::runtime_error {
 public:
  explicit PrintError(const QString& message)
      : std::runtime_error(message.toStdString()), message_(message) {}
  const QString& message() const { return message_; }

 private:
  QString message_;
};

inline const QString kMsgBillMissing = QStringLiteral("单据不存在，原因：没保存或已被删除。");

// Every row of a query (read-only transaction of its own).
ReportDataset readDataset(db::Connection& conn, const data::QueryText& query);
ReportDataset readDataset(db::Connection& conn, const QString& sql,
                          const std::vector<db::Value>& params = {});

struct PrintDatasets {
  TBillType type = TBillType::btSXCH;
  ReportDataset master;
  ReportDataset detail;
};

// The bill's datasets: master = the bill list query of its kind with
// " WHERE BILLCODE=:sCode", detail = its lines by SH (receipts and
// payments: their settlement lines). The kind comes from the code's prefix
// unless given. Throws PrintError (kMsgBillMissing when there is no such
// bill; a message when the code is of no printed kind); db::DbError.
PrintDatasets loadBillDatasets(db::Connection& conn, const QString& billCode);
PrintDatasets loadBillDatasets(db::Connection& conn, TBillType type, const QString& billCode);

// The rows of a report kind for a period (both master and detail).
// Throws PrintError for a kind whose rows only its report page can make.
PrintDatasets loadReportDatasets(db::Connection& conn, TBillType type, const QDate& from,
                                 const QDate& to);
// Whether loadReportDatasets can make the rows of the kind.
bool canLoadReportDatasets(TBillType type);

// A dataset from a page's rows (column names and values), for the report
// pages and the label dialog.
ReportDataset datasetFromRows(const QStringList& columns,
                              std::vector<std::vector<db::Value>> rows);

// The variables of a run: SumRow 10, the period, the company, the display
// formats, GetDepotName through the connection.
ReportData makeReportData(db::Connection& conn, const Settings& settings, PrintDatasets sets,
                          const QDate& begin = {}, const QDate& end = {});

// Marks the bill as printed (ISPRINT = TRUE) when its kind keeps the mark.
// Best effort: returns false on any failure and never throws.
bool markBillPrinted(db::Connection& conn, TBillType type, const QString& billCode) noexcept;

}  // namespace qm::printing
