/*
 * Reads and changes rows of the REPORTS table through the db layer, with each function in its own
 * transaction. Reads use the connection's read-only options, and every write goes through execOne,
 * which commits a single statement. Names and numbers are bound as parameters. The only text
 * spliced into SQL is listReports' visibility filter, which is one of two fixed strings.
 * chooseReportName combines reportNameExists and listReports to pick the template a print job
 * uses.
 */
#include "engine/printing/ReportStore.h"

#include "engine/db/ReadOnly.h"
#include "engine/printing/PrintData.h"

namespace qm::printing {

namespace {

// Returns the affected-row count from exec; saveReportObject reads zero as no matching name.
int execOne(db::Connection& conn, const QString& sql, const std::vector<db::Value>& params) {
  db::Transaction tx(conn);
  const int n = tx.exec(sql, params);
  tx.commit();
  return n;
}

}  // namespace

std::vector<ReportEntry> listReports(db::Connection& conn, TBillType type, bool withHidden) {
  db::Transaction tx(conn, db::readOnlyOptions(conn));
  db::Statement st =
      tx.prepare(QStringLiteral("SELECT REPORTNAME, ORDERNO, ISVISIBLE, TYPE FROM REPORTS WHERE ") +
                 (withHidden ? QStringLiteral(" 1=1 ") : QStringLiteral(" ISVISIBLE=TRUE ")) +
                 QStringLiteral(" AND TYPE=? ORDER BY ORDERNO ASC, REPORTNAME ASC"));
  st.bind(0, std::int64_t(type)).execute();
  std::vector<ReportEntry> out;
  while (st.next()) {
    ReportEntry e;
    e.name = st.text(0);
    e.orderNo = int(st.integer(1));
    e.visible = st.boolean(2);
    e.type = int(st.integer(3));
    out.push_back(e);
  }
  tx.commit();
  return out;
}

std::optional<QByteArray> loadReportObject(db::Connection& conn, const QString& name) {
  db::Transaction tx(conn, db::readOnlyOptions(conn));
  db::Statement st = tx.prepare(QStringLiteral("SELECT REPORTOBJ FROM REPORTS WHERE REPORTNAME=?"));
  st.bind(0, name).execute();
  std::optional<QByteArray> out;
  // Only the first matching row is read; no row leaves the optional empty.
  if (st.next()) out = st.blob(0);
  tx.commit();
  return out;
}

bool saveReportObject(db::Connection& conn, const QString& name, const QByteArray& content) {
  return execOne(conn, QStringLiteral("UPDATE REPORTS SET REPORTOBJ=? WHERE REPORTNAME=?"),
                 {content, name}) > 0;
}

bool reportNameExists(db::Connection& conn, const QString& name) {
  db::Transaction tx(conn, db::readOnlyOptions(conn));
  const db::Value v =
      tx.scalar(QStringLiteral("SELECT FIRST 1 REPORTNAME FROM REPORTS WHERE REPORTNAME=?"),
                {name.trimmed()});
  tx.commit();
  return !std::holds_alternative<std::monostate>(v);
}

void renameReport(db::Connection& conn, const QString& name, const QString& newName) {
  // Only the new name is trimmed; the old name must match the stored one exactly.
  execOne(conn, QStringLiteral("UPDATE REPORTS SET REPORTNAME=? WHERE REPORTNAME=?"),
          {newName.trimmed(), name});
}

void setReportOrder(db::Connection& conn, const QString& name, int orderNo) {
  execOne(conn, QStringLiteral("UPDATE REPORTS SET ORDERNO=? WHERE REPORTNAME=?"),
          {std::int64_t(orderNo), name});
}

void setReportVisible(db::Connection& conn, const QString& name, bool visible) {
  execOne(conn, QStringLiteral("UPDATE REPORTS SET ISVISIBLE=? WHERE REPORTNAME=?"),
          {visible, name});
}

void deleteReport(db::Connection& conn, const QString& name) {
  execOne(conn, QStringLiteral("DELETE FROM REPORTS WHERE REPORTNAME=?"), {name});
}

void insertReport(db::Connection& conn, const QString& name, TBillType type,
                  const QByteArray& content, int orderNo) {
  execOne(conn,
          QStringLiteral("INSERT INTO REPORTS (REPORTNAME, ISVISIBLE, REPORTOBJ, ORDERNO, TYPE) "
                         "VALUES (?, TRUE, ?, ?, ?)"),
          {name.trimmed(), content, std::int64_t(orderNo), std::int64_t(type)});
}

QString chooseReportName(db::Connection& conn, TBillType type, const QString& wanted) {
  // A wanted name that is blank after trimming falls through to the first visible template of the
  // kind; otherwise the name must exist, and its kind is not checked.
  if (!wanted.trimmed().isEmpty()) {
    if (!reportNameExists(conn, wanted))
      throw PrintError(QStringLiteral("报表格式“%1”不存在。").arg(wanted.trimmed()));
    return wanted.trimmed();
  }
  // listReports sorts by ORDERNO and then name, so front() is the lowest-numbered visible template
  // of the kind.
  const auto list = listReports(conn, type, false);
  if (list.empty())
    throw PrintError(QStringLiteral("没有 %1 的报表格式。").arg(printKindName(type)));
  return list.front().name;
}

}  // namespace qm::printing
