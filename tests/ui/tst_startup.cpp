#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <csignal>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "app/Application.h"
#include "ui/MessageRecorder.h"
#include "app/SelectDB.h"
#include "app/Startup.h"
#include "engine/common/AppPaths.h"
#include "engine/common/PrivateDir.h"
#include "engine/data/AccountSets.h"
#include "engine/data/Connect.h"
#include "engine/db/Database.h"
#include "support/TestAccountSet.h"

using namespace qm;
using namespace qm::ui;

Q_DECLARE_METATYPE(qm::ConnectionMode)

namespace {

// Starts the program with its own run-time and temporary folders and reads
// its standard error until `until` appears (or it ends). The message window
// stays open then: the copy is ended here.
QString startAndReadStandardError(const QString& exe, const QStringList& args,
                                  const QString& runtimeDir, const QString& tmpDir,
                                  const QString& until) {
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_RUNTIME_DIR", runtimeDir);
  env.insert("TMPDIR", tmpDir);
  env.insert("QT_QPA_PLATFORM", "offscreen");
  child.setProcessEnvironment(env);
  child.start(exe, args);
  if (!child.waitForStarted()) return {};
  QByteArray said;
  const QByteArray wanted = until.toUtf8();
  child.setReadChannel(QProcess::StandardError);
  while (!said.contains(wanted) && child.waitForReadyRead(60000))
    said += child.readAllStandardError();
  child.kill();
  child.waitForFinished();
  said += child.readAllStandardError();
  return QString::fromUtf8(said);
}

std::vector<data::AccountSetRow> catalogue(const QString& appDir) {
  auto conn = test::attach(AppPaths(appDir).catalogPath());
  return data::listAccountSets(*conn);
}

}  // namespace

class TestStartup : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    setupApplication(*qApp);
    test::prepareProcess();
  }

  // SIGTERM (systemctl stop, timeout, a session's end) ends the program
  // after Firebird has attached: at once, with status 143, not ignored.
  void aTerminationSignalEndsTheProgram() {
    QTemporaryDir appDir, runtime;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    child.setProcessEnvironment(env);
    child.start(qEnvironmentVariable("QUILLMAR_BINARY_DIR") + "/src/quillmar",
                {"--appdir", appDir.path()});
    QVERIFY(child.waitForStarted());
    // The chooser lists the account sets of the catalogue: Firebird has
    // attached by the time the first account set exists.
    QDeadlineTimer deadline(120000);
    while (!QFileInfo::exists(appDir.filePath("data/演示账套.FDB")) && !deadline.hasExpired() &&
           child.state() == QProcess::Running)
      QTest::qWait(100);
    QTest::qWait(2000);
    QCOMPARE(child.state(), QProcess::Running);
    ::kill(pid_t(child.processId()), SIGTERM);
    const bool ended = child.waitForFinished(15000);
    if (!ended) {
      child.kill();
      child.waitForFinished();
    }
    QVERIFY2(ended, "the program went on after SIGTERM");
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 143);
  }

  void init() {
    rec.clear();
    guard = std::make_unique<MessageRecorderGuard>(rec);
  }

  void cleanup() {
    QVERIFY2(rec.unexpected().isEmpty(), qPrintable(rec.unexpected().join("; ")));
    QCOMPARE(rec.progressDepth(), 0);
    guard.reset();
  }

  void secondCopyCannotTakeTheLock() {
    QTemporaryDir tmp;
    SingleInstanceLock first(QString::fromLatin1(kSingleInstanceName), tmp.path());
    SingleInstanceLock second(QString::fromLatin1(kSingleInstanceName), tmp.path());
    QVERIFY(first.path().startsWith(tmp.path()));
    QVERIFY(first.path().contains("TrovexApp"));
    QCOMPARE(first.path(), second.path());
    QVERIFY(first.tryLock());
    QVERIFY(!second.tryLock());
    QVERIFY(!second.isLocked());
    first.unlock();
    QVERIFY(second.tryLock());
    // Another name is another program.
    SingleInstanceLock other(QStringLiteral("OtherApp"), tmp.path());
    QVERIFY(other.tryLock());
  }

  // The lock lives in the user's run-time folder: another TMPDIR is no way
  // round it.
  void lockIsInTheRuntimeFolderWhateverTmpdir() {
    QTemporaryDir runtime, tmpA, tmpB;
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR"), oldTmp = qgetenv("TMPDIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    qputenv("TMPDIR", QFile::encodeName(tmpA.path()));
    SingleInstanceLock first;
    qputenv("TMPDIR", QFile::encodeName(tmpB.path()));
    SingleInstanceLock second;
    qputenv("XDG_RUNTIME_DIR", oldRuntime);
    qputenv("TMPDIR", oldTmp);
    QVERIFY(first.error().isEmpty());
    QCOMPARE(first.path(), second.path());
    QVERIFY(first.path().startsWith(runtime.filePath("quillmar/")));
    QVERIFY(first.tryLock());
    QVERIFY(!second.tryLock());
    QVERIFY(second.error().isEmpty());
  }

  // A lock folder prepared by someone else is never used: the copy ends with
  // the reason, not with "应用程序已经运行。".
  void lockFolderOfAnotherIsRefused() {
    QTemporaryDir tmp, elsewhere;
    const QString place = tmp.filePath("quillmar");
    QVERIFY(QFile::link(elsewhere.path(), place));
    SingleInstanceLock lock(QString::fromLatin1(kSingleInstanceName), place);
    QVERIFY(!lock.tryLock());
    QVERIFY2(lock.error().contains("符号链接"), qPrintable(lock.error()));
    QVERIFY(QDir(elsewhere.path()).isEmpty());
  }

  // A second quillmar while a copy runs says so and opens nothing else, even
  // when started with another temporary folder.
  void secondProcessSaysTheProgramRuns() {
    const QString exe = qEnvironmentVariable("QUILLMAR_BINARY_DIR") + "/src/quillmar";
    if (!QFileInfo::exists(exe)) QSKIP("the quillmar program is not built");
    QTemporaryDir runtime, otherTmp, appDir;
    // The running copy: this process holds the lock in the child's run-time
    // folder.
    QString error;
    QVERIFY2(ensurePrivateDir(runtime.filePath("quillmar"), &error), qPrintable(error));
    SingleInstanceLock running(QString::fromLatin1(kSingleInstanceName),
                               runtime.filePath("quillmar"));
    QVERIFY(running.tryLock());
    const QString said = startAndReadStandardError(
        exe, {"--appdir", appDir.path()}, runtime.path(), otherTmp.path(), "应用程序已经运行。");
    QVERIFY2(said.contains("应用程序已经运行。"), qPrintable(said));
    // It never reached the program folder.
    QVERIFY(!QFileInfo::exists(appDir.filePath("SysSet.ini")));
    QVERIFY(!QFileInfo::exists(appDir.filePath("data")));
  }

  // Without anyone at the screen a failed start still tells why: each error
  // is one line on standard error as well.
  void startFailureIsWrittenToStandardError() {
    const QString exe = qEnvironmentVariable("QUILLMAR_BINARY_DIR") + "/src/quillmar";
    if (!QFileInfo::exists(exe)) QSKIP("the quillmar program is not built");
    QTemporaryDir runtime, elsewhere, appDir;
    QVERIFY(QFile::link(elsewhere.path(), runtime.filePath("quillmar")));
    const QString said = startAndReadStandardError(exe, {"--appdir", appDir.path()},
                                                   runtime.path(), runtime.path(), "符号链接");
    QVERIFY2(said.contains("错误提示：") && said.contains("符号链接"), qPrintable(said));
    QVERIFY(!said.contains("应用程序已经运行。"));
    QVERIFY(QDir(elsewhere.path()).isEmpty());
  }

  void smallScreenWarning_data() {
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<bool>("warned");
    QTest::newRow("1024x768") << QSize(1024, 768) << false;
    QTest::newRow("1920x1080") << QSize(1920, 1080) << false;
    QTest::newRow("1024x767") << QSize(1024, 767) << true;
    QTest::newRow("1023x768") << QSize(1023, 768) << true;
    QTest::newRow("800x600") << QSize(800, 600) << true;
  }

  void smallScreenWarning() {
    QFETCH(QSize, screen);
    QFETCH(bool, warned);
    QCOMPARE(warnIfSmallScreen(screen), warned);
    if (!warned) {
      QVERIFY(rec.messages().empty());
      return;
    }
    QCOMPARE(
        rec.messageTexts(),
        QStringList{"您的显示器分辨率较小,为了软件显示效果更佳，建议使用高于该分辨率的显示器"});
    QCOMPARE(rec.messages()[0].kind, MessageKind::Info);
    QCOMPARE(rec.messages()[0].title, QString("友情提示"));
  }

  // The first start makes the program folder and one ready account set; the
  // later starts show the catalogue as it is.
  void firstRunRegistersTheDemoOnce() {
    QTemporaryDir tmp;
    const std::optional<StartContext> first = prepareRun(tmp.path());
    QVERIFY(first);
    QVERIFY(first->appDir.endsWith('/'));
    QCOMPARE(first->settings.DBType, 326);
    QVERIFY(QFileInfo::exists(first->appDir + "SysSet.ini"));
    QVERIFY(QFileInfo::exists(AppPaths(first->appDir).templatePath()));
    QVERIFY(QFileInfo::exists(AppPaths(first->appDir).accountSetPath("演示账套")));
    QVERIFY(!rec.progressTexts().isEmpty());  // the template takes a while
    QVERIFY(rec.messages().empty());
    auto rows = catalogue(first->appDir);
    QCOMPARE(rows.size(), size_t(1));
    QCOMPARE(rows[0].name, QString("演示账套"));
    QVERIFY(rows[0].note.contains("演示"));
    {
      // The fixtures ask for an empty demo: starting the program stays quick.
      auto conn = db::Connection::attach({AppPaths(first->appDir).accountSetPath("演示账套")});
      db::Transaction tx(*conn);
      QCOMPARE(db::valueToText(tx.scalar("SELECT COUNT(*) FROM ZLSPINFO")), QString("0"));
    }

    rec.clear();
    QVERIFY(prepareRun(tmp.path()));
    QCOMPARE(catalogue(tmp.path()).size(), size_t(1));
    QVERIFY(rec.progressTexts().isEmpty());  // nothing to build
    // Deleted by the operator, it stays deleted.
    QVERIFY(data::deleteAccountSet(first->appDir, "演示账套", "586").ok);
    QVERIFY(prepareRun(tmp.path()));
    QCOMPARE(catalogue(tmp.path()).size(), size_t(0));
    QVERIFY(rec.messages().empty());
  }

  // Outside the tests the first run fills "演示账套" with months of business
  // (QUILLMAR_DEMO_MONTHS chooses how many; the fixtures set 0), with the
  // progress window.
  void firstRunFillsTheDemo() {
    const QByteArray before = qgetenv("QUILLMAR_DEMO_MONTHS");
    qputenv("QUILLMAR_DEMO_MONTHS", "1");
    QTemporaryDir tmp;
    const std::optional<StartContext> ctx = prepareRun(tmp.path());
    qputenv("QUILLMAR_DEMO_MONTHS", before);
    QVERIFY(ctx);
    QVERIFY2(rec.messages().empty(), qPrintable(rec.messageTexts().join('\n')));
    QVERIFY(rec.progressTexts().filter("演示单据").size() >= 1);
    auto conn = db::Connection::attach({AppPaths(ctx->appDir).accountSetPath("演示账套")});
    db::Transaction tx(*conn);
    QCOMPARE(db::valueToText(tx.scalar("SELECT COUNT(*) FROM ZLSPINFO")), QString("300"));
    QVERIFY(db::valueToText(tx.scalar("SELECT COUNT(*) FROM BUSBILL WHERE ISSH")).toInt() > 50);
    QCOMPARE(db::valueToText(tx.scalar("SELECT MAX(DDATE) FROM BUSBILL")),
             QDate::currentDate().toString("yyyy-MM-dd"));
    // The file is left with its writes forced, as every account set.
    QCOMPARE(db::valueToText(tx.scalar("SELECT MON$FORCED_WRITES FROM MON$DATABASE")), QString("1"));
  }

  // A network or cloud program folder gets its folders and settings but no
  // local catalogue, template or demo account set: nothing would use them.
  void serverModesBuildNoLocalFiles_data() {
    QTest::addColumn<int>("dbType");
    QTest::newRow("network") << 929;
    QTest::newRow("cloud") << 912;
  }

  void serverModesBuildNoLocalFiles() {
    QFETCH(int, dbType);
    QTemporaryDir tmp;
    QFile f(tmp.filePath("SysSet.ini"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QString("[SysSet]\nDBType=%1\n").arg(dbType).toUtf8());
    f.close();
    const std::optional<StartContext> ctx = prepareRun(tmp.path());
    QVERIFY(ctx);
    QCOMPARE(ctx->settings.DBType, dbType);
    const AppPaths paths(ctx->appDir);
    QVERIFY(!QFileInfo::exists(paths.catalogPath()));
    QVERIFY(!QFileInfo::exists(paths.templatePath()));
    QVERIFY(!QFileInfo::exists(paths.accountSetPath("演示账套")));
    QVERIFY(QFileInfo(paths.gridDbDir()).isDir());
    QVERIFY(QFileInfo(paths.backupDir()).isDir());
    QVERIFY(rec.progressTexts().isEmpty());
    QVERIFY(rec.messages().empty());
  }

  void modeComesFromTheSysSetSection_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<int>("dbType");
    QTest::newRow("no SysSet section") << QByteArray("[FloatSet]\nPriceSet=0.00\n") << 326;
    QTest::newRow("network") << QByteArray("[sysset]\ndbtype=929\n") << 929;
    QTest::newRow("unknown") << QByteArray("[SysSet]\nDBType=1\n") << 1;
  }

  void modeComesFromTheSysSetSection() {
    QFETCH(QByteArray, ini);
    QFETCH(int, dbType);
    test::TestAppDir dir;
    QFile f(dir.path() + "SysSet.ini");
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(ini);
    f.close();
    const std::optional<StartContext> ctx = prepareRun(dir.path());
    QVERIFY(ctx);
    QCOMPARE(ctx->settings.DBType, dbType);
  }

  void chooserRunsModallyAndGivesTheChoice() {
    test::TestAppDir dir;
    QVERIFY(data::createAccountSet(dir.path(), "甲公司", {}, "586").ok);
    const StartContext ctx{dir.path(), defaultSettings(dir.path())};
    const auto choice = chooseAccountSet(ctx, ModeServices::program(), [](TfrmSelectDB& w) {
      QTimer::singleShot(0, &w, [&w] { QTest::mouseClick(w.btnLogin(), Qt::LeftButton); });
    });
    QVERIFY(choice);
    QCOMPARE(choice->curDbName, QString("甲公司"));
    QCOMPARE(choice->mode, ConnectionMode::Local);

    const auto closed = chooseAccountSet(ctx, ModeServices::program(), [](TfrmSelectDB& w) {
      QTimer::singleShot(0, &w, [&w] { QTest::keyClick(&w, Qt::Key_Escape); });
    });
    QVERIFY(!closed);
  }

  void unknownModeEndsBeforeTheChooser() {
    test::TestAppDir dir;
    StartContext ctx{dir.path(), defaultSettings(dir.path())};
    ctx.settings.DBType = 0;
    bool shown = false;
    QVERIFY(!chooseAccountSet(ctx, ModeServices::program(), [&](TfrmSelectDB&) { shown = true; }));
    QVERIFY(!shown);
    QCOMPARE(rec.messageTexts(), QStringList{"没有该软件连接类型"});
  }

  void connectsTheChosenLocalAccountSet() {
    test::TestAppDir dir;
    QVERIFY(data::createAccountSet(dir.path(), "甲公司", {}, "586").ok);
    const StartContext ctx{dir.path(), defaultSettings(dir.path())};
    AccountSetChoice choice;
    choice.curDbName = "甲公司";
    auto connections = connectChosenAccountSet(ctx, choice, ModeServices::program());
    QVERIFY(connections);
    QVERIFY(connections->accountSet && connections->accountSet->isOpen());
    QVERIFY(!connections->catalogue);  // local mode needs none
    QVERIFY(rec.progressTexts().contains("正在连接到账套文件..."));
    QVERIFY(rec.messages().empty());
  }

  void missingAccountSetFileEndsTheRun() {
    test::TestAppDir dir;
    const StartContext ctx{dir.path(), defaultSettings(dir.path())};
    AccountSetChoice choice;
    choice.curDbName = "不存在";
    ModeServices services = ModeServices::program();
    int dialogs = 0;
    services.netConfig = services.yunConfig = [&](QWidget*, const QString&) {
      ++dialogs;
      return false;
    };
    QVERIFY(!connectChosenAccountSet(ctx, choice, services));
    QCOMPARE(rec.messageTexts(), QStringList{"账套文件不存在，不能启动应用程序！"});
    QCOMPARE(rec.messages()[0].kind, MessageKind::Error);
    QCOMPARE(dialogs, 0);  // local mode has no settings dialog
  }

  // A failed server connection: the error, then the settings dialog of the
  // mode, then the end.
  void serverFailureOpensTheSettingsDialog_data() {
    QTest::addColumn<ConnectionMode>("mode");
    QTest::addColumn<QString>("dialog");
    QTest::newRow("network") << ConnectionMode::Network << "net";
    QTest::newRow("cloud") << ConnectionMode::Cloud << "yun";
  }

  void serverFailureOpensTheSettingsDialog() {
    QFETCH(ConnectionMode, mode);
    QFETCH(QString, dialog);
    test::TestAppDir dir;
    const StartContext ctx{dir.path(), defaultSettings(dir.path())};
    AccountSetChoice choice;
    choice.mode = mode;
    choice.curDbName = "甲公司";
    QStringList shown;
    ModeServices services = ModeServices::program();
    services.openAccountSet = [](const QString&, const Settings&, const AccountSetChoice&,
                                 const data::ProgressText& progress) -> AccountSetConnections {
      progress("正在连接到账套文件...");
      throw data::ConnectError("连接到远程服务器失败。unavailable database");
    };
    services.netConfig = [&](QWidget*, const QString&) {
      shown << "net";
      return true;
    };
    services.yunConfig = [&](QWidget*, const QString&) {
      shown << "yun";
      return true;
    };
    QVERIFY(!connectChosenAccountSet(ctx, choice, services));
    QCOMPARE(rec.messageTexts(), QStringList{"连接到远程服务器失败。unavailable database"});
    QCOMPARE(rec.messages()[0].kind, MessageKind::Error);
    QCOMPARE(shown, QStringList{dialog});
  }

 private:
  MessageRecorder rec;
  std::unique_ptr<MessageRecorderGuard> guard;
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
