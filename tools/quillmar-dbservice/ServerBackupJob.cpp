#include "ServerBackupJob.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <thread>

#include "AccountSetService.h"
#include "ServerUsers.h"
#include "engine/db/Database.h"

namespace qm::dbservice {

namespace {

db::ConnectParams paramsOf(const ServiceOptions& o, const QString& file) {
  db::ConnectParams p;
  if (o.fbServer.isEmpty()) {
    p.database = file;
  } else {
    p.database = o.fbServer + u':' + file;
    p.user = o.fbUser;
    p.password = o.fbPassword;
  }
  return p;
}

admin::AdminOutcome backup(const ServiceOptions& o, const QString& name, const QString& dbFile,
                           const QString& target, const UserRequest& request) {
  try {
    if (!request.user.isEmpty()) {
      auto catalogue =
          db::Connection::attach(paramsOf(o, o.dataDir + QStringLiteral("Mutildb.FDB")));
      const QString refusal = checkUserRequest(*catalogue, request.user, request.commandLine,
                                               request.challengeLine, request.proofLine, name);
      if (!refusal.isEmpty()) return {false, refusal, {}, {}};
    }
    auto conn = db::Connection::attach(paramsOf(o, dbFile));
    return admin::BackupUnderLock(*conn, dbFile, target, admin::ExistingBackup::Refuse);
  } catch (const db::DbError& e) {
    return {false, admin::msg::kBackupFailed, e.text(), {}};
  }
}

}  // namespace

void startServerBackup(const ServiceOptions& options, const QString& name, const QString& target,
                       bool temporary, const UserRequest& request, QObject* receiver,
                       std::function<void(const admin::AdminOutcome&)> done) {
  const QString dbFile = options.dataDir + name + QStringLiteral(".FDB");
  QPointer<QObject> guard(receiver);
  std::thread([options, name, dbFile, target, temporary, request, guard, done = std::move(done)] {
    const admin::AdminOutcome outcome = backup(options, name, dbFile, target, request);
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
