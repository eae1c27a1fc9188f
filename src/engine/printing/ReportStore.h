#pragma once
// The report templates of an account set (table Reports): the list of a
// print kind, loading and saving a template's content, and the management
// commands of the print dialog. Names and numbers are bound as parameters.

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

#include "engine/db/Database.h"
#include "engine/printing/PrintKinds.h"

namespace qm::printing {

struct ReportEntry {
  QString name;  // REPORTNAME
  int orderNo = 0;
  bool visible = true;
  int type = 0;
};

// The templates of a kind by ORDERNO (then name); hidden ones only when
// `withHidden`. Throws db::DbError.
std::vector<ReportEntry> listReports(db::Connection& conn, TBillType type, bool withHidden);
// The content of a template; nullopt when there is no such name.
std::optional<QByteArray> loadReportObject(db::Connection& conn, const QString& name);
// Stores the content of an existing template; false when there is none.
bool saveReportObject(db::Connection& conn, const QString& name, const QByteArray& content);
// True when a template of that name exists (any kind; names are trimmed).
bool reportNameExists(db::Connection& conn, const QString& name);
// Renames; throws db::DbError (a name in use breaks the key).
void renameReport(db::Connection& conn, const QString& name, const QString& newName);
void setReportOrder(db::Connection& conn, const QString& name, int orderNo);
void setReportVisible(db::Connection& conn, const QString& name, bool visible);
void deleteReport(db::Connection& conn, const QString& name);
// Appends a template: ORDERNO 1, visible. Throws db::DbError.
void insertReport(db::Connection& conn, const QString& name, TBillType type,
                  const QByteArray& content, int orderNo = 1);

// The template to print a kind with: the named one (of any kind), else the
// first visible one of the kind. Throws PrintError when there is none.
QString chooseReportName(db::Connection& conn, TBillType type, const QString& wanted = {});

}  // namespace qm::printing
