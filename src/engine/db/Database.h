#pragma once
// The program's only door to Firebird: connections, transactions, prepared
// statements with typed parameters and results. Built on the Firebird 3 OO
// API, so that NUMERIC(18,4) travels as an exact scaled integer (Money), and
// so that transactions carry our own parameters (isolation, lock timeout).
//
// Usage:
//   auto conn = db::Connection::attach({path});
//   db::Transaction tx(*conn);                 // read committed, lock timeout
//   auto st = tx.prepare("UPDATE STOCKINFO SET SPQTY = SPQTY - :q "
//                        "WHERE CKNAME = :ck AND SPCODE = :sp");
//   st.bind("q", qty).bind("ck", ck).bind("sp", code).execute();
//   tx.commit();                               // or rollback; the destructor
//                                              // rolls back what was not committed

#include "engine/common/Money.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <variant>
#include <vector>

namespace qm::db {

// A database failure: Firebird's own message text and its gds code (the
// first error code of the status vector, e.g. 335544665 for a unique-key
// violation), plus the SQL state where Firebird gives one.
class DbError : public std::runtime_error {
 public:
  DbError(const QString& text, std::intptr_t gdsCode = 0, const QString& sqlState = {});
  // With every gds code of the status vector (the first one is gdsCode):
  // Firebird often reports a lock conflict as isc_deadlock followed by the
  // precise cause.
  DbError(const QString& text, std::intptr_t gdsCode, const QString& sqlState,
          std::vector<std::intptr_t> allCodes);
  const QString& text() const { return text_; }
  std::intptr_t gdsCode() const { return gdsCode_; }
  const QString& sqlState() const { return sqlState_; }
  const std::vector<std::intptr_t>& gdsCodes() const { return codes_; }
  bool hasGdsCode(std::intptr_t code) const;

  bool isUniqueViolation() const;  // unique or primary key
  bool isLockConflict() const;     // lock timeout, update conflict, deadlock
  bool isConnectionLost() const;

 private:
  QString text_;
  std::intptr_t gdsCode_;
  QString sqlState_;
  std::vector<std::intptr_t> codes_;
};

// Well-known gds codes.
namespace gds {
constexpr std::intptr_t kUniqueKeyViolation = 335544665;  // isc_unique_key_violation
constexpr std::intptr_t kNoDup = 335544349;               // isc_no_dup (unique index)
constexpr std::intptr_t kDeadlock = 335544336;            // isc_deadlock
constexpr std::intptr_t kLockConflict = 335544345;        // isc_lock_conflict
constexpr std::intptr_t kUpdateConflict = 335544451;      // isc_update_conflict
constexpr std::intptr_t kLockTimeout = 335544510;         // isc_lock_timeout
}  // namespace gds

// A value for a parameter or read from a column. Null is monostate.
// Text is QString (UTF-8 on the wire); NUMERIC/DECIMAL with decimals (any
// scale) read as Money; integers (and NUMERIC(n,0)) as int64; BOOLEAN as
// bool; DATE as QDate; TIMESTAMP as QDateTime; BLOB as QByteArray, except
// BLOB SUB_TYPE TEXT, which reads as QString. TIME and floating-point
// columns (ad-hoc queries only) read as their text. Text columns of
// character set OCTETS read as QByteArray.
using Value = std::variant<std::monostate, QString, Money, std::int64_t, bool, QDate,
                           QDateTime, QByteArray>;

QString valueToText(const Value& v);  // for display in tools: "" for null

struct ConnectParams {
  // A plain file path opens the file with the embedded engine; "host:path"
  // or "host/port:path" goes to a Firebird server over TCP.
  QString database;
  QString user = QStringLiteral("SYSDBA");
  QString password;
  QString charset = QStringLiteral("UTF8");
  // Page size for Connection::create.
  int pageSize = 8192;
  // When set, the attachment switches the database's forced writes
  // (synchronous page writes) on or off, and the file keeps it. A bulk fill
  // of a fresh account set runs without and switches it on again after.
  std::optional<bool> forcedWrites;
  // Through a server: ask it to compress the wire (zlib, after the
  // encryption's negotiation). A server that cannot compress answers
  // without; a plain path ignores it.
  bool wireCompression = false;

  bool isRemote() const;
};

enum class Isolation { ReadCommitted, Snapshot };

struct TxOptions {
  Isolation isolation = Isolation::ReadCommitted;
  bool readOnly = false;
  // Seconds to wait for a row locked by another transaction before failing
  // with a lock-conflict DbError. 0 = do not wait.
  int lockTimeoutSeconds = 5;
};

class Connection;
class Transaction;

// Prepares the process for Firebird: points FIREBIRD_LOCK at a folder of the
// user's own (created when missing) so that an ordinary user can run the
// embedded engine. Call once, before the first attachment; later calls do
// nothing. When `lockDir` is empty, FIREBIRD_LOCK as set or else "fb" in the
// user's run-time folder is used, never the shared temporary folder; a
// folder that is not the user's own is refused (prepareEnvironment in
// Environment.h gives the reason).
void initEnvironment(const QString& lockDir = {});

class Statement {
 public:
  Statement(Statement&&) noexcept;
  Statement& operator=(Statement&&) noexcept;
  ~Statement();

  // Parameters are written "?" (by position) or ":name" (by name, the same
  // name may appear several times); both may not be mixed. Positions count
  // from 0; in a statement with names, position i is the i-th name of
  // paramNames(). Names are compared without regard to case. In CREATE,
  // ALTER, RECREATE and EXECUTE BLOCK texts ":x" is a PSQL variable, not a
  // parameter.
  Statement& bind(int index, const Value& v);
  Statement& bind(const QString& name, const Value& v);
  Statement& bindNull(int index);
  int paramCount() const;
  QStringList paramNames() const;  // in order of first appearance

  // Runs the statement with the bound values. For a SELECT (or a statement
  // with RETURNING) the rows are then read with next(). Returns *this.
  // Parameters keep their values between executions, so a loop of
  // bind…execute reuses the prepared statement.
  Statement& execute();
  // Rows changed by the last execute of an INSERT, UPDATE or DELETE.
  int affectedRows() const;

  // Moves to the next row of the result; false at the end.
  bool next();
  // For EXECUTE/INSERT … RETURNING: the single returned row is available
  // right after execute() without calling next().

  bool isSelect() const;  // statement type is SELECT (or SELECT … FOR UPDATE)
  int columnCount() const;
  QString columnName(int i) const;  // alias when given, else field name
  // "VARCHAR(1000)", "NUMERIC(18,4)", "INTEGER", "BIGINT", "BOOLEAN", "DATE",
  // "TIMESTAMP", "BLOB", "BLOB SUB_TYPE TEXT", "SMALLINT", "DOUBLE PRECISION",
  // "CHAR(n)". Lengths count characters.
  QString columnTypeName(int i) const;
  int columnIndex(const QString& name) const;  // -1 when absent, case-insensitive

  bool isNull(int i) const;
  bool isNull(const QString& name) const;
  Value value(int i) const;
  Value value(const QString& name) const;
  // Typed reads: null gives the empty value (empty text, zero, false,
  // invalid date). Conversions between numeric kinds are exact or throw.
  QString text(int i) const;
  QString text(const QString& name) const;
  Money money(int i) const;
  Money money(const QString& name) const;
  std::int64_t integer(int i) const;
  std::int64_t integer(const QString& name) const;
  bool boolean(int i) const;
  bool boolean(const QString& name) const;
  QDate date(int i) const;
  QDate date(const QString& name) const;
  QByteArray blob(int i) const;
  QByteArray blob(const QString& name) const;

  void close();  // closes the cursor; the statement can be executed again

  struct Impl;

 private:
  friend class Transaction;
  explicit Statement(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> d;
};

class Transaction {
 public:
  // Without options the connection's defaultTxOptions() apply.
  explicit Transaction(Connection& conn);
  Transaction(Connection& conn, const TxOptions& opts);
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  ~Transaction();  // rolls back when still active; never throws

  Statement prepare(const QString& sql);
  // Prepares, binds the values by position and executes; returns the number
  // of rows changed.
  int exec(const QString& sql, const std::vector<Value>& params = {});
  // Prepares, binds, executes and returns the first column of the first
  // row (monostate when there is no row).
  Value scalar(const QString& sql, const std::vector<Value>& params = {});

  void commit();
  void rollback();
  bool isActive() const;
  Connection& connection() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> d;
};

class Connection {
 public:
  // Attaches to an existing database. Throws DbError.
  static std::unique_ptr<Connection> attach(const ConnectParams& p);
  // Creates a new database file (dialect 3, character set UTF8) and returns
  // the connection to it. Throws DbError when the file exists.
  static std::unique_ptr<Connection> create(const ConnectParams& p);

  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();  // detaches; never throws

  // Options for transactions started without their own (the lock timeout
  // comes from the settings).
  void setDefaultTxOptions(const TxOptions& o);
  const TxOptions& defaultTxOptions() const;

  // Runs DDL or any statement in its own transaction and commits it.
  void executeImmediate(const QString& sql);

  const ConnectParams& params() const;
  void close();
  // Attaches again with the same parameters after close() (the file was
  // backed up or replaced meanwhile); nothing when open. Statements and
  // transactions of before stay closed. Throws DbError.
  void reopen();
  bool isOpen() const;

  struct Impl;
  Impl* impl() const { return d.get(); }

 private:
  explicit Connection(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> d;
};

// Runs `work` in one transaction and commits it; on a lock conflict (another
// operator changed the same rows) the whole unit is retried up to `retries`
// more times, then the DbError reaches the caller. Any other exception rolls
// back and reaches the caller.
template <class F>
auto inTransaction(Connection& conn, F&& work, int retries = 2) {
  for (int attempt = 0;; ++attempt) {
    Transaction tx(conn);
    try {
      if constexpr (std::is_void_v<decltype(work(tx))>) {
        work(tx);
        tx.commit();
        return;
      } else {
        auto result = work(tx);
        tx.commit();
        return result;
      }
    } catch (const DbError& e) {
      tx.rollback();
      if (!e.isLockConflict() || attempt >= retries) throw;
    }
  }
}

}  // namespace qm::db
