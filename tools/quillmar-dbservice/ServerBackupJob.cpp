#include "ServerBackupJob.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <thread>

#include "AccountSetService.h"
#include "engine/db/Database.h"

namespace qm::dbservice {

namespace {

admin::AdminOutcome backup(const ServiceOptions& o, const QString& dbFile, const QString& target) {
  db::ConnectParams p;
  if (o.fbServer.isEmpty()) {
    p.database = dbFile;
  } else {
    p.database = o.fbServer + u':' + dbFile;
    p.user = o.fbUser;
    p.password = o.fbPassword;
  }
  try {
    auto conn = db::Connection::attach(p);
    return admin::BackupUnderLock(*conn, dbFile, target, admin::ExistingBackup::Refuse);
  } catch (const db::DbError& e) {
    return {false, admin::msg::kBackupFailed, e.text(), {}};
  }
}

}  // namespace

void startServerBackup(const ServiceOptions& options, const QString& name, const QString& target,
                       bool temporary, QObject* receiver,
                       std::function<void(const admin::AdminOutcome&)> done) {
  const QString dbFile = options.dataDir + name + QStringLiteral(".FDB");
  QPointer<QObject> guard(receiver);
  std::thread([options, dbFile, target, temporary, guard, done = std::move(done)] {
    const admin::AdminOutcome outcome = backup(options, dbFile, target);
    // Back on the service's thread (the application object lives there);
    // the receiver is looked at only there.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [guard, done, outcome, target, temporary] {
          if (guard)
            done(outcome);
          else if (temporary)
            QFile::remove(target);
        },
        Qt::QueuedConnection);
  }).detach();
}

}  // namespace qm::dbservice
