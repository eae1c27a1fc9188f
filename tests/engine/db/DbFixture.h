#pragma once
// A fresh database in a temporary folder, for the tests of the database
// layer (which run without the account-set fixtures).

#include "engine/db/Database.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

namespace qm::db::test {

struct FreshDb {
  QTemporaryDir dir;
  std::unique_ptr<Connection> conn;

  explicit FreshDb(const QStringList& ddl = {}) {
    conn = Connection::create(params());
    for (const QString& sql : ddl) conn->executeImmediate(sql);
  }
  QString path() const { return dir.filePath(QStringLiteral("test.fdb")); }
  ConnectParams params() const {
    ConnectParams p;
    p.database = path();
    return p;
  }
  std::unique_ptr<Connection> attachAgain() const { return Connection::attach(params()); }
};

// Value has no QDebug/QTest printer: compare through its text and kind.
inline QByteArray describe(const Value& v) {
  return QByteArray::number(static_cast<int>(v.index())) + ":" + valueToText(v).left(60).toUtf8();
}

// The DbError that `work` throws, or nothing.
template <class F>
std::optional<DbError> dbErrorOf(F&& work) {
  try {
    work();
  } catch (const DbError& e) {
    return e;
  }
  return std::nullopt;
}

}  // namespace qm::db::test

#define QM_COMPARE_VALUE(actual, expected)                                                  \
  do {                                                                                      \
    const qm::db::Value a_ = (actual);                                                      \
    const qm::db::Value e_ = (expected);                                                    \
    QVERIFY2(a_ == e_, QByteArray("got " + qm::db::test::describe(a_) + ", expected " +     \
                                  qm::db::test::describe(e_))                               \
                           .constData());                                                   \
  } while (false)
