#pragma once
// Bill codes and the automatic codes of master data.
//
// A bill code is the kind's prefix, the day as yyyyMMdd, "-" and a running
// number of at least five digits: "XS.20240315-00001". The number follows
// the largest of that prefix and day in the kind's header table; it restarts
// every day. The code is computed, not reserved: two operators saving the
// same kind at the same moment compute the same code, and the second save
// fails on the header table's key (DbError::isUniqueViolation) with nothing
// written; asking again then gives the next code.
//
// An automatic master-data code is the prefix and a running number of at
// least five digits: "S00001". Codes under the prefix that are not followed
// by digits alone (a hand-typed "Sabc") do not take part.
//
// Tables and columns come only from the fixed lists below; a name outside
// them is a programming error (std::invalid_argument). Values are parameters.

#include <QDate>
#include <QString>
#include <vector>

namespace qm::db {
class Transaction;
}

namespace qm::data {

// The bill kinds: header table, code column and prefix.
struct BillCodeKind {
  const char* kind;  // "XS", "XT", …, "SZ"
  const char* table;
  const char* column;
  const char* prefix;
};
const std::vector<BillCodeKind>& billCodeKinds();
// The kind of that two-letter code (case-insensitive), or nullptr.
const BillCodeKind* findBillCodeKind(const QString& kind);

// The next bill code of `prefix` on `day` in the table's code column (run in
// the caller's transaction, so that the save that uses it can be retried as
// one unit). Empty when table, column or prefix is blank. Throws
// std::invalid_argument for a table or column outside the list, db::DbError
// from the database.
QString GetBillCode(db::Transaction& tx, const QString& table, const QString& column,
                    const QString& prefix, const QDate& day = QDate::currentDate());
QString GetBillCode(db::Transaction& tx, const BillCodeKind& kind,
                    const QDate& day = QDate::currentDate());

// The master-data tables with automatic codes: ZlSpInfo.SpCode ("S"),
// ZlCustom.CusCode ("K"), ZlEmployee.EmpCode ("E").
struct AutoCodeTarget {
  const char* table;
  const char* column;
  const char* prefix;
};
const std::vector<AutoCodeTarget>& autoCodeTargets();

// The message shown when no automatic code can be made.
inline const QString kAutoCodeFailed =
    QStringLiteral("获取自动编码规则失效，请去掉自动编码选项并手工输入编码即可。");

struct AutoCodeResult {
  QString code;     // empty when an argument is blank or on failure
  QString message;  // kAutoCodeFailed on failure, for the information box
  bool failed() const { return !message.isEmpty(); }
};
// The next automatic code of `prefix` in the table's code column. Never
// throws for database errors: they give the failure message. Throws
// std::invalid_argument for a table or column outside the list.
AutoCodeResult GetAutoCode(db::Transaction& tx, const QString& table, const QString& column,
                           const QString& prefix);

}  // namespace qm::data
