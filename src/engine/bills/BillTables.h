#pragma once
// Inside the bill services: the header and line columns each kind stores,
// as name/value pairs, and the statements built from them. Every table and
// column name comes from these fixed lists; values are always parameters.

#include <QString>
#include <utility>
#include <vector>

#include "engine/bills/Bill.h"
#include "engine/db/Database.h"

namespace qm::bills::detail {

using ColumnValues = std::vector<std::pair<const char*, db::Value>>;

db::Value opt(const std::optional<Money>& v);

// The header columns of a new bill of the kind (BILLCODE first).
ColumnValues headerValuesForInsert(const BillHeader& h, const QString& operatorName,
                                   const QString& now);
// The header columns an edit writes (no BILLCODE, GETEDMONEY, ISPRINT,
// SHMAN, INPUTDATE).
ColumnValues headerValuesForEdit(const BillHeader& h, const QString& operatorName,
                                 const QString& now);
// The line columns of the kind (BILLCODE and SH included).
ColumnValues lineValues(BillKind kind, const QString& billCode, const BillLine& l);
// Whether a line is stored: filled, with an amount (PD: a difference).
bool isStoredLine(BillKind kind, const BillLine& l);

QString insertSql(const char* table, const ColumnValues& cols);
// "UPDATE OR INSERT … MATCHING (BILLCODE, SH)".
QString upsertLineSql(const char* table, const ColumnValues& cols);

// " AND BILLTYPE = ?" for kinds sharing a table, else empty; with its value
// appended to `params` when present.
QString kindCondition(BillKind kind, std::vector<db::Value>& params);

// "yyyy-MM-dd hh:mm:ss" of now.
QString nowStamp();

}  // namespace qm::bills::detail
