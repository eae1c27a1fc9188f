#pragma once
// The operation log (TABLE_EX2): operator, time and what was done.

#include <QDateTime>
#include <QString>

namespace qm::db {
class Connection;
}

namespace qm::data {

// Appends a log row in a transaction of its own: FIELD02 the operator's
// name, FIELD03 the time as "yyyy-MM-dd hh:mm:ss", FIELD04 the trimmed text.
// Logging never stops an operation: every error is swallowed (false).
bool WriteLog(db::Connection& conn, const QString& operatorName, const QString& text,
              const QDateTime& at = QDateTime::currentDateTime()) noexcept;

}  // namespace qm::data
