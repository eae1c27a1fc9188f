#pragma once
// The pieces of the grouped reports that read the report sums
// (engine/data/ReportSums.h) instead of the bill lines: the audited bills of
// whole months come from QMSUMMONTH, those of the days at the ends of the
// range from QMSUMDAY, and unaudited bills (when the report counts them) from
// their lines, looked up in the same keys. Every piece yields rows of the
// same columns over the alias "s", so that a report groups them as one:
//   lines: PERIOD, MOVE, CKID, UNITID, MANID, GOODSID, SPQTY, SPMONEY
//   bills: PERIOD, UNITID, MANID, BILLMONEY, BILLQTY, YHMONEY, YSMONEY, GETEDMONEY
//
// A report whose filters name something the sums do not hold (a goods
// item's name on the line, the in/out type, the payment method) reads the
// lines as before; so does a run with ReportParams::fromLines.

#include <QStringList>

#include "engine/reports/ReportDefinition.h"

namespace qm::reports {

// Which bills a grouped report counts.
enum class BillStates { Audited, Unaudited, All, None };
BillStates statesOf(BillStateOption option);
// The states the definition's "审核状态" filter asks for: blank all, "已审核"
// audited, "未审核" unaudited, any other text none.
BillStates auditFilterStates(const ReportDefinition& def, const ReportParams& p);

// Whether a run with `p` may read the sums (not asked for the lines, and a
// valid range).
bool readsSums(const ReportParams& p);

// The conditions over "s" of the filters of `def` that have a value, the
// filters in `skip` and the audit state left out; false when a filter
// compares something the sums do not hold.
bool appendSumsFilters(const ReportDefinition& def, const ReportParams& p,
                       data::QueryCondition& c, const QStringList& skip = {});

enum class SumsGrain { MonthsAndDays, Days };

// The line rows of the movements `moves` ("XS", "DI", …) of the range of
// `p`, with the condition `keys` (" AND …" over "s"); its dates are bound in
// `c`.
QString lineSumRows(const QStringList& moves, BillStates states, SumsGrain grain,
                    const QString& keys, const ReportParams& p, data::QueryCondition& c);
// The header rows of the sales deliveries of the range.
QString billSumRows(BillStates states, const QString& keys, const ReportParams& p,
                    data::QueryCondition& c);

// The query: `sql` with the parameters of `c` and `keys`.
data::QueryText sumsQueryText(const QString& sql, const data::QueryCondition& c,
                              const data::QueryCondition& keys);

}  // namespace qm::reports
