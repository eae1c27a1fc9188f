/*
 * Runs account-set backups on detached threads. startServerBackup adds the job to a shared counter
 * and starts a thread. That thread attaches to the file, either embedded or through the server
 * named in the options. When a database user made the request, it first checks that request
 * against the catalogue, then backs up under the backup lock. The outcome is queued to the
 * application object's thread, where `done` runs only if the receiver still exists.
 * waitForServerBackups blocks on the counter until it reaches zero or the time is up.
 */
#include "ServerBackupJob.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "AccountSetService.h"
#include "ServerUsers.h"
#include "engine/common/Termination.h"
#include "engine/db/Database.h"

namespace qm::dbservice {

namespace {

// With no fbServer the bare path selects the embedded engine. Otherwise the path is prefixed with
// "host/port:" and the server's user and password are added.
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
      // The file is looked at only after the proof and the catalogue check pass, so a refused
      // request never learns whether the account set exists.
      if (!QFileInfo(dbFile).isFile()) return {false, accountSetMissing(name), {}, {}};
    }
    auto conn = db::Connection::attach(paramsOf(o, dbFile));
    // The progress callback ignores both counts and answers false once termination has been
    // requested.
    return admin::BackupUnderLock(*conn, dbFile, target, admin::ExistingBackup::Refuse,
                                  [](qint64, qint64) { return !terminationRequested(); });
  } catch (const db::DbError& e) {
    return {false, admin::msg::kBackupFailed, e.text(), {}};
  }
}

}  // namespace

namespace {
// Counts jobs that have been started and not yet finished; it is read and written only under
// runningMutex, and each change is followed by notify_all on runningChanged.
std::mutex runningMutex;
std::condition_variable runningChanged;
int running = 0;
}  // namespace

void waitForServerBackups(int ms) {
  std::unique_lock<std::mutex> lock(runningMutex);
  // The predicate covers spurious wakeups. After `ms` the call returns even if jobs are still
  // running, and the caller is not told which of the two happened.
  runningChanged.wait_for(lock, std::chrono::milliseconds(ms), [] { return running == 0; });
}

QString accountSetMissing(const QString& name) {
  return QStringLiteral("账套不存在：%1").arg(name);
}

void startServerBackup(const ServiceOptions& options, const QString& name, const QString& target,
                       bool temporary, const UserRequest& request, QObject* receiver,
                       std::function<void(const admin::AdminOutcome&)> done) {
  const QString dbFile = options.dataDir + name + QStringLiteral(".FDB");
  // The QPointer becomes null when the receiver is destroyed; it is tested only on the application
  // thread.
  QPointer<QObject> guard(receiver);
  {
    const std::lock_guard<std::mutex> lock(runningMutex);
    // The counter is raised before the thread starts, so a waiter cannot see zero between the call
    // and the thread's first step.
    ++running;
  }
  std::thread([options, name, dbFile, target, temporary, request, guard,
               done = std::move(done)]() mutable {
    const admin::AdminOutcome outcome = backup(options, name, dbFile, target, request);
    // A service that is ending hands nothing out any more.
    if (temporary && terminationRequested()) QFile::remove(target);
    // Back on the service's thread (the application object lives there);
    // the receiver is looked at only there, and `done` (with what it holds)
    // is destroyed there.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [guard, done = std::move(done), outcome, target, temporary] {
          // If the receiver is gone, `done` is not called, and a temporary target is removed
          // instead of being left behind.
          if (guard)
            done(outcome);
          else if (temporary)
            QFile::remove(target);
        },
        Qt::QueuedConnection);
    {
      const std::lock_guard<std::mutex> lock(runningMutex);
      // The count drops only after the outcome is queued and any termination cleanup has removed
      // the file, so waitForServerBackups returning early means those steps are done.
      --running;
    }
    runningChanged.notify_all();
  }).detach();
}

}  // namespace qm::dbservice
