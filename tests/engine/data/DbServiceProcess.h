#pragma once
// quillmar-dbservice as a server's administrator runs it, for the tests of
// the connection modes: the account-set service on a free loopback port
// (stopped with the object, and killed with the test process should that
// crash) and the administration commands as separate runs.

#include <signal.h>
#include <sys/prctl.h>

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace qm::test {

class DbServiceProcess {
 public:
  struct Run {
    int status = -1;  // -1: crashed or did not finish
    QString out, err;
  };

  static QString program() {
    return QString::fromLocal8Bit(qgetenv("QUILLMAR_BINARY_DIR")) +
           QStringLiteral("/tools/quillmar-dbservice");
  }

  // One administration command (init-catalogue, create-set, list-sets).
  static Run admin(const QString& dataDir, const QStringList& args,
                   const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    p.start(program(), QStringList{QStringLiteral("--data"), dataDir} + args);
    if (!p.waitForFinished(120000)) {  // hang guard
      p.kill();
      p.waitForFinished(5000);
      return {};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
  }

  DbServiceProcess() = default;
  ~DbServiceProcess() { stop(); }
  DbServiceProcess(const DbServiceProcess&) = delete;
  DbServiceProcess& operator=(const DbServiceProcess&) = delete;

  // Serves `dataDir` on 127.0.0.1 and a port the service picks; waits for
  // its "listening on" line. False with the reason otherwise.
  bool start(const QString& dataDir, QString* why, const QStringList& extra = {},
             const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    process_.setProcessEnvironment(env);
    process_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    process_.start(program(), QStringList{QStringLiteral("--data"), dataDir,
                                          QStringLiteral("--bind"), QStringLiteral("127.0.0.1"),
                                          QStringLiteral("--port"), QStringLiteral("0")} +
                                  extra);
    if (!process_.waitForStarted(10000)) {
      *why = QStringLiteral("%1 did not start: %2").arg(program(), process_.errorString());
      return false;
    }
    static const QRegularExpression listening(
        QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)"));
    QByteArray out;
    QDeadlineTimer deadline(30000);  // hang guard
    while (!deadline.hasExpired()) {
      out += process_.readAllStandardOutput();
      const auto m = listening.match(QString::fromUtf8(out));
      if (m.hasMatch()) {
        port_ = m.captured(1).toInt();
        return true;
      }
      if (process_.state() != QProcess::Running) break;
      process_.waitForReadyRead(200);
    }
    *why = QStringLiteral("the service did not start: %1 %2")
               .arg(QString::fromUtf8(out), QString::fromUtf8(process_.readAllStandardError()));
    stop();
    return false;
  }

  void stop() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.terminate();
    if (!process_.waitForFinished(10000)) {
      process_.kill();
      process_.waitForFinished(5000);
    }
  }

  int port() const { return port_; }
  qint64 pid() const { return process_.processId(); }

  // Sends `signal` and waits up to `ms` for the service to end. The exit
  // status, or -1 when it did not end (it is then killed) or crashed.
  int signalAndWait(int signal, int ms) {
    ::kill(pid_t(process_.processId()), signal);
    if (!process_.waitForFinished(ms)) {
      process_.kill();
      process_.waitForFinished(5000);
      return -1;
    }
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
  }

 private:
  QProcess process_;
  int port_ = 0;
};

}  // namespace qm::test
