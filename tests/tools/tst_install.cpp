/*
 * Installs the build tree into a temporary prefix with cmake, then checks the result from outside.
 * It checks that the expected files are present, that the service unit points at the installed
 * service program, and that the installed GUI and command-line tool work on a fresh folder. It
 * also runs the external desktop and AppStream validators. Every check goes through run(), which
 * starts a program with a chosen environment and collects its status and output. The install
 * happens once, in initTestCase, and each slot reads the same prefix.
 */
#include <QtTest>

#include <QProcess>
#include <QTemporaryDir>

// The program installed as a distribution installs it: `cmake --install`
// into a fresh prefix; the installed program starts offscreen on a fresh
// program folder, reaches the account-set chooser and finds the operating
// guide under the prefix; the menu entry and the AppStream file pass their
// validators.
class TestInstall : public QObject {
  Q_OBJECT

  QTemporaryDir prefix_;

  struct Run {
    int status = -1;
    QString out, err;
  };

  // A program that fails to start within ten seconds, such as a validator that is not installed,
  // comes back with status -1 and the start error as its error text, so the check fails rather
  // than being skipped. After five minutes the process is killed and reaped before the default Run
  // is returned.
  static Run run(const QString& program, const QStringList& args,
                 const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForStarted(10000)) return {-1, {}, p.errorString()};
    if (!p.waitForFinished(300000)) {
      p.kill();
      p.waitForFinished();
      return {};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
  }

  QString installed(const QString& path) const { return prefix_.path() + "/" + path; }

 private slots:
  void initTestCase() {
    QVERIFY(prefix_.isValid());
    // The build directory comes from QUILLMAR_BINARY_DIR; installing it into a fresh prefix means
    // no file can come from an earlier install.
    const Run r = run("cmake", {"--install", qEnvironmentVariable("QUILLMAR_BINARY_DIR"),
                                "--prefix", prefix_.path()});
    QVERIFY2(r.status == 0, qPrintable(r.out + r.err));
  }

  void filesWhereTheDesktopExpectsThem_data() {
    QTest::addColumn<QString>("path");
    for (const char* p :
         {"bin/quillmar", "bin/quillmar-cli", "bin/quillmar-dbservice",
          "share/quillmar/docs/help/index.html", "share/applications/org.quillmar.Quillmar.desktop",
          "share/metainfo/org.quillmar.Quillmar.metainfo.xml",
          "share/icons/hicolor/scalable/apps/org.quillmar.Quillmar.svg",
          "share/icons/hicolor/48x48/apps/org.quillmar.Quillmar.png",
          "share/icons/hicolor/256x256/apps/org.quillmar.Quillmar.png",
          "lib/systemd/system/quillmar-dbservice.service"})
      QTest::newRow(p) << QString(p);
  }

  void filesWhereTheDesktopExpectsThem() {
    QFETCH(QString, path);
    QVERIFY2(QFileInfo(installed(path)).isFile(), qPrintable(path));
  }

  // The unit starts the installed service program.
  void serviceUnitNamesTheInstalledProgram() {
    QFile f(installed("lib/systemd/system/quillmar-dbservice.service"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString unit = QString::fromUtf8(f.readAll());
    // The unit may name the prefix either in its resolved form or as the temporary directory gave
    // it, for example when the temporary path goes through a symbolic link, so either form is
    // accepted.
    QVERIFY2(unit.contains("ExecStart=" + QDir(prefix_.path()).canonicalPath() +
                           "/bin/quillmar-dbservice --data") ||
                 unit.contains("ExecStart=" + prefix_.path() + "/bin/quillmar-dbservice --data"),
             qPrintable(unit));
    QVERIFY(unit.contains("User=firebird"));
  }

  void installedProgramStartsAndFindsItsGuide() {
    QTemporaryDir appDir, runtime;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Offscreen lets the GUI start with no display. A fresh runtime directory keeps the run apart
    // from any session of the test machine.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    const Run r = run(installed("bin/quillmar"), {"--appdir", appDir.path(), "--check-install"}, env);
    QVERIFY2(r.status == 0, qPrintable(r.out + r.err));
    QVERIFY2(r.out.contains("chooser: 账套文件管理"), qPrintable(r.out));
    // The canonical path is used because the program is expected to report the guide by its
    // resolved location.
    const QString guide = QDir(installed("share/quillmar/docs/help/index.html")).canonicalPath();
    QVERIFY2(r.out.contains("help: " + guide), qPrintable(r.out + "\nexpected " + guide));
    // Starting on an empty folder creates the demo account set inside it.
    QVERIFY(QFileInfo::exists(appDir.filePath("data/演示账套.FDB")));
    // The installed command-line tool works on the same folder.
    const Run sets = run(installed("bin/quillmar-cli"), {"--appdir", appDir.path(), "list-sets"});
    QCOMPARE(sets.status, 0);
    QVERIFY(sets.out.contains("演示账套"));
  }

  void menuEntryIsValid() {
    const Run r = run("desktop-file-validate",
                      {installed("share/applications/org.quillmar.Quillmar.desktop")});
    QVERIFY2(r.status == 0, qPrintable(r.out + r.err));
    // The validator can exit 0 and still print hints, so empty output is required as well.
    QVERIFY2(r.out.trimmed().isEmpty(), qPrintable(r.out));
  }

  void appStreamFileIsValid() {
    // --no-net keeps validation offline, so the result does not depend on network access.
    const Run r = run("appstreamcli", {"validate", "--no-net",
                                       installed("share/metainfo/org.quillmar.Quillmar.metainfo.xml")});
    QVERIFY2(r.status == 0, qPrintable(r.out + r.err));
  }
};

QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
