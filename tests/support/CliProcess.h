#pragma once
// quillmar-cli run as a user runs it, for the command-line tests: the
// program of this build, with the test's own program folder.

#include <QProcess>
#include <QString>
#include <QStringList>

namespace qm::test {

struct CliRun {
  int status = -1;  // -1: crashed or did not end in time
  QString out, err;
};

inline CliRun runCli(const QString& appDir, const QStringList& args) {
  QProcess p;
  p.setProgram(QString::fromLocal8Bit(qgetenv("QUILLMAR_BINARY_DIR")) + "/tools/quillmar-cli");
  p.setArguments(QStringList{"--appdir", appDir} + args);
  p.start();
  if (!p.waitForFinished(120000)) {
    p.kill();
    return {};
  }
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
          QString::fromUtf8(p.readAllStandardOutput()),
          QString::fromUtf8(p.readAllStandardError())};
}

}  // namespace qm::test
