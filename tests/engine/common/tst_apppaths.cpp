/*
 * Checks how the application folder is chosen, how qm::AppPaths lays out files beneath it, and
 * which account-set names qm::IsValidAccountSetName accepts. The detail overload of resolveAppDir
 * takes every input explicitly (option, environment value, executable folder, fallback data
 * location), so precedence is tested without touching the real environment. optionAndEnvironment
 * then runs the public overload against QUILLMAR_HOME and the test program's own folder. Every
 * folder the tests create lives under one QTemporaryDir that lasts as long as the test object, so
 * each precedence row works in its own subfolder named after its data tag.
 */
#include <QtTest>

#include "engine/common/AppPaths.h"

class TestAppPaths : public QObject {
  Q_OBJECT
 private slots:
  void precedence_data();
  void precedence();
  void optionAndEnvironment();
  void layout();
  void accountSetName_data();
  void accountSetName();

 private:
  // Shared by every slot; precedence rows avoid clashing by using distinct subfolders rather than
  // a fresh directory each time.
  QTemporaryDir tmp_;
};

void TestAppPaths::precedence_data() {
  QTest::addColumn<QString>("option");
  QTest::addColumn<QString>("environment");
  QTest::addColumn<QString>("executable");
  QTest::addColumn<QString>("expected");
  // Names relative to the temporary folder; "exe" exists, "gone" does not.
  QTest::newRow("option first") << "opt"
                                << "env"
                                << "exe"
                                << "opt/";
  QTest::newRow("then environment") << ""
                                    << "env"
                                    << "exe"
                                    << "env/";
  QTest::newRow("then writable executable folder") << ""
                                                   << ""
                                                   << "exe"
                                                   << "exe/";
  // "gone" is never created, so the executable folder is unusable and resolution falls through to
  // the data location with "quillmar/" appended.
  QTest::newRow("then data location") << ""
                                      << ""
                                      << "gone"
                                      << "data/quillmar/";
  QTest::newRow("no executable folder") << ""
                                        << ""
                                        << ""
                                        << "data/quillmar/";
  // An installed copy (share/quillmar beside bin) keeps data in the user's folder.
  QTest::newRow("installed executable folder") << ""
                                               << ""
                                               << "inst/bin"
                                               << "data/quillmar/";
  // The option names a three-level path that does not exist yet; getting it back proves the
  // resolver creates missing parents too.
  QTest::newRow("created with its parents") << "a/b/c"
                                            << ""
                                            << "exe"
                                            << "a/b/c/";
}

void TestAppPaths::precedence() {
  QFETCH(QString, option);
  QFETCH(QString, environment);
  QFETCH(QString, executable);
  QFETCH(QString, expected);
  // The data tag keeps each row's tree separate, e.g. row "option first" works under <tmp>/option
  // first/, so folders made by earlier rows cannot satisfy later ones.
  const QString base = tmp_.path() + u'/' + QString::fromLatin1(QTest::currentDataTag()) + u'/';
  QVERIFY(QDir().mkpath(base + QStringLiteral("exe")));
  // Creating inst/bin beside inst/share/quillmar builds the installed layout that the "installed
  // executable folder" row expects to be passed over.
  QVERIFY(QDir().mkpath(base + QStringLiteral("inst/bin")));
  QVERIFY(QDir().mkpath(base + QStringLiteral("inst/share/quillmar")));
  // Empty names stay empty so the resolver sees no value for that input, not the bare base folder.
  auto at = [&](const QString& name) { return name.isEmpty() ? name : base + name; };
  QString error;
  const QString dir = qm::detail::resolveAppDir(at(option), at(environment), at(executable),
                                                base + QStringLiteral("data"), &error);
  // Results always carry a trailing slash, which is why expected values are written as "opt/"
  // rather than "opt".
  QCOMPARE(dir, base + expected);
  QVERIFY(QFileInfo(dir).isDir());
  // Probing a candidate must not create it; the "gone" folder must still be absent after
  // resolution.
  QVERIFY(!QFileInfo::exists(base + QStringLiteral("gone")));
}

// The real inputs: the option beats QUILLMAR_HOME, which beats the test
// program's (writable) folder.
void TestAppPaths::optionAndEnvironment() {
  // A non-ASCII folder name checks that the value survives the UTF-8 round trip through the
  // environment.
  const QString home = tmp_.path() + QStringLiteral("/家目录");
  qputenv("QUILLMAR_HOME", home.toUtf8());
  // With no option the environment value wins, and a trailing slash is added to it.
  QCOMPARE(qm::resolveAppDir(QString()), home + u'/');
  QCOMPARE(qm::resolveAppDir(tmp_.path() + QStringLiteral("/opt/")),
           tmp_.path() + QStringLiteral("/opt/"));
  qunsetenv("QUILLMAR_HOME");
  // Once the variable is removed, the test program's own folder is the fallback.
  QCOMPARE(qm::resolveAppDir(QString()), QCoreApplication::applicationDirPath() + u'/');
}

void TestAppPaths::layout() {
  // Both spellings must give identical paths, so AppPaths normalises its root to end in exactly
  // one slash.
  for (const QString& given : {QStringLiteral("/srv/qm"), QStringLiteral("/srv/qm/")}) {
    const qm::AppPaths p(given);
    QCOMPARE(p.appDir(), QStringLiteral("/srv/qm/"));
    QCOMPARE(p.iniPath(), QStringLiteral("/srv/qm/SysSet.ini"));
    QCOMPARE(p.dataDir(), QStringLiteral("/srv/qm/data/"));
    QCOMPARE(p.catalogPath(), QStringLiteral("/srv/qm/data/MUTILDB.FDB"));
    QCOMPARE(p.templatePath(), QStringLiteral("/srv/qm/data/qmSale.FDB"));
    QCOMPARE(p.accountSetPath(QStringLiteral("演示账套")),
             QStringLiteral("/srv/qm/data/演示账套.FDB"));
    QCOMPARE(p.backupDir(), QStringLiteral("/srv/qm/Backup/"));
    QCOMPARE(p.gridDbDir(), QStringLiteral("/srv/qm/GridDB/"));
    QCOMPARE(p.reportsDir(), QStringLiteral("/srv/qm/Reports/"));
    QCOMPARE(p.excelDir(), QStringLiteral("/srv/qm/Excel/"));
  }
  const qm::AppPaths real(tmp_.path() + QStringLiteral("/layout"));
  // Construction only computes paths; createFolders is what puts the subfolders on disk.
  QVERIFY(real.createFolders());
  for (const QString& dir :
       {real.dataDir(), real.backupDir(), real.gridDbDir(), real.reportsDir(), real.excelDir()})
    QVERIFY2(QFileInfo(dir).isDir(), qPrintable(dir));
}

void TestAppPaths::accountSetName_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<bool>("valid");
  QTest::newRow("Chinese") << "演示账套" << true;
  QTest::newRow("latin with blank and dot") << "Shop 2024.v2" << true;
  // 100 ASCII characters pass and 101 fail, so a character limit sits at 100.
  QTest::newRow("100 latin characters") << QString(100, u'a') << true;
  QTest::newRow("80 Chinese characters") << QString(80, u'账') << true;
  QTest::newRow("101 characters") << QString(101, u'a') << false;
  // 84 CJK characters fail although fewer than 100; in UTF-8 80 and 84 of them take 240 and 252
  // bytes, so a separate byte-length limit lies between those.
  QTest::newRow("too many bytes for a file name") << QString(84, u'账') << false;
  QTest::newRow("empty") << "" << false;
  QTest::newRow("blank") << "  " << false;
  QTest::newRow("slash") << "a/b" << false;
  QTest::newRow("backslash") << "a\\b" << false;
  QTest::newRow("NUL") << QStringLiteral("a") + QChar(0) + QStringLiteral("b") << false;
  QTest::newRow("tab") << "a\tb" << false;
  QTest::newRow("line break") << "a\nb" << false;
  QTest::newRow("DEL") << "a\x7f" << false;
  // Names beginning with a dot are refused, which covers "." and ".." as well as hidden names.
  QTest::newRow("dot") << "." << false;
  QTest::newRow("dot dot") << ".." << false;
  QTest::newRow("leading dot") << ".hidden" << false;
}

void TestAppPaths::accountSetName() {
  QFETCH(QString, name);
  QFETCH(bool, valid);
  QString why;
  QCOMPARE(qm::IsValidAccountSetName(name, &why), valid);
  // The reason is filled exactly when the name is refused, so callers can show it whenever it is
  // non-empty.
  QCOMPARE(why.isEmpty(), valid);
}

QTEST_GUILESS_MAIN(TestAppPaths)
#include "tst_apppaths.moc"
