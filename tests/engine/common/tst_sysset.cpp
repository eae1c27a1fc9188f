/*
 * Checks how SysSet.ini in the application folder is first written, loaded and edited.
 * writeFirstRunValues writes a fixed list of keys under [FloatSet], [SysSet] and [Servercfg].
 * loadSettings fills every key the file lacks with a default. saveSetting and saveSettings write
 * single keys or groups, matching section and key names in any case and leaving the file as it was
 * when a value is refused. init gives each test an empty application folder, so no test sees
 * another test's file.
 */
#include <QtTest>

#include "engine/common/IniFile.h"
#include "engine/common/SysSet.h"
#include "engine/common/SaveSettings.h"

namespace {

// A missing or unreadable file reads as empty bytes.
QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& data) {
  QFile f(path);
  // Returns true only when the open succeeds and every byte is written.
  return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

}  // namespace

class TestSysSet : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void firstRunFile();
  void firstRunDefaults();
  void existingFileIsNotRewritten();
  void readsAnyCaseAndFallsBackOnBadNumbers();
  void passwordDefaultFollowsDefaultDBPassword();
  void saveSetting();
  void connectionMode_data();
  void connectionMode();
  void base64Text_data();
  void base64Text();

 private:
  QTemporaryDir tmp_;
  QString appDir_;
  QString ini_;
};

void TestSysSet::init() {
  // The folder name holds non-ASCII characters and ends in a slash, so paths are built by plain
  // concatenation.
  appDir_ = tmp_.path() + QStringLiteral("/程序/");
  // init runs before each test slot while tmp_ lives for the whole object, so the folder is wiped
  // and remade each time.
  QDir(appDir_).removeRecursively();
  QVERIFY(QDir().mkpath(appDir_));
  ini_ = appDir_ + QStringLiteral("SysSet.ini");
}

void TestSysSet::firstRunFile() {
  QString error;
  QVERIFY2(qm::writeFirstRunValues(appDir_, &error), qPrintable(error));
  // The exact text fixes the key order and spelling. AutoDir is the application folder plus
  // Backup, and PWD holds the server password in Base64.
  QCOMPARE(QString::fromUtf8(readAll(ini_)),
           QStringLiteral("[FloatSet]\nPriceSet=0.00\nMoneySet=0.00\nCountSet=0.\n"
                          "[SysSet]\nDBType=326\nLastLoginUser=admin\nDefaultEmp=\nDefaultCK=\n"
                          "ManType=0\nAutoSpCode=1\nAutoEmpCode=1\nAutoCusCode=1\n"
                          "SavedPopPrint=0\nSaveAndSh=0\niStockTip=0\niOutPriceInCos=0\n"
                          "iInPriceInCos=0\niShowZero=0\niShowWarning=0\nSpState=0\n"
                          "iDefaultUI=1\nHelpTip=0\nFontSize=8\niPage=0\nPageCount=100\n"
                          "IfLogin=0\nMultiDB=326\nAutoDir=") +
               appDir_ +
               QStringLiteral("Backup\n"
                              "[Servercfg]\nServerIP=127.0.0.1\nLoginNetName=SYSDBA\nPWD=NTg2\n"));
}

// Deleting the file and loading recreates it; the keys left out of the
// first-run file take their defaults.
void TestSysSet::firstRunDefaults() {
  QString error;
  const qm::Settings s = qm::loadSettings(appDir_, &error);
  QVERIFY2(error.isEmpty(), qPrintable(error));
  const qm::IniFile ini(ini_);
  // These keys are not written on first run, so their values below come from defaults.
  for (const char* key : {"SameSpName", "SameSpKg", "IME", "Printer", "printfClosefrm",
                          "reportsstate", "LockTimeout", "DefaultDBPassword"})
    QVERIFY2(!ini.hasKey(QStringLiteral("SysSet"), QLatin1String(key)), key);
  QVERIFY(!ini.hasKey(QStringLiteral("Servercfg"), QStringLiteral("UKEY")));
  QVERIFY(!ini.hasKey(QStringLiteral("Servercfg"), QStringLiteral("ServerPort")));

  // CountSet is 0. because that comes from the first-run file; the built-in default is 0.00.
  QCOMPARE(s.CountSet, QStringLiteral("0."));
  QCOMPARE(s.PriceSet, QStringLiteral("0.00"));
  QCOMPARE(s.DBType, 326);
  QCOMPARE(s.AutoSpCode, true);
  QCOMPARE(s.SameSpName, false);
  QCOMPARE(s.iDefaultUI, 1);
  QCOMPARE(s.FontSize, 8);
  QCOMPARE(s.IME, QString());
  QCOMPARE(s.Printer, QStringLiteral("请选择打印机"));
  QCOMPARE(s.AutoDir, appDir_ + QStringLiteral("Backup"));
  QCOMPARE(s.LockTimeout, 5);
  QCOMPARE(s.DefaultDBPassword, QStringLiteral("586"));
  QCOMPARE(s.ServerPort, QStringLiteral("9291"));
  QCOMPARE(s.LoginNetName, QStringLiteral("SYSDBA"));
  // serverPassword equals DefaultDBPassword here; the next test shows that it follows that key.
  QCOMPARE(s.serverPassword(), QStringLiteral("586"));
  QCOMPARE(s.UKEY, QString());

  // Without the file at all, defaultSettings gives the same values.
  const qm::Settings d = qm::defaultSettings(appDir_);
  QCOMPARE(d.CountSet, QStringLiteral("0.00"));  // the default, not the first-run value
  QCOMPARE(d.PWD, s.PWD);
  QCOMPARE(d.Printer, s.Printer);
}

// A file without a SysSet section is left as it is and means local mode.
void TestSysSet::existingFileIsNotRewritten() {
  const QByteArray content = "[Servercfg]\nServerIP=10.1.1.9\n";
  QVERIFY(writeAll(ini_, content));
  const qm::Settings s = qm::loadSettings(appDir_);
  // The file stays byte for byte as written, while missing keys still take defaults such as DBType
  // 326.
  QCOMPARE(readAll(ini_), content);
  QCOMPARE(s.DBType, 326);
  QCOMPARE(qm::parseConnectionMode(s.DBType), qm::ConnectionMode::Local);
  QCOMPARE(s.ServerIP, QStringLiteral("10.1.1.9"));
  QCOMPARE(s.AutoCusCode, true);
  QCOMPARE(s.CountSet, QStringLiteral("0.00"));
}

void TestSysSet::readsAnyCaseAndFallsBackOnBadNumbers() {
  // Section and key names match in any case. FontSize=big is not a number and falls back to 8,
  // while iStockTip=2 reads as true.
  QVERIFY(writeAll(ini_,
                   "[SYSSET]\ndefaultck=总仓\nPRINTFCLOSEFRM=1\nDBType=929\nFontSize=big\n"
                   "iStockTip=2\nLockTimeout=12\n[floatset]\ncountset=0.000\n"
                   "[SERVERCFG]\nServerIp=192.168.1.5\nukey=YSBiIGMgaG9zdCBwdw==\n"));
  const qm::Settings s = qm::loadSettings(appDir_);
  QCOMPARE(s.DefaultCK, QStringLiteral("总仓"));
  QCOMPARE(s.printfClosefrm, true);
  QCOMPARE(s.DBType, 929);
  QCOMPARE(s.FontSize, 8);
  QCOMPARE(s.iStockTip, true);
  QCOMPARE(s.LockTimeout, 12);
  QCOMPARE(s.CountSet, QStringLiteral("0.000"));
  QCOMPARE(s.ServerIP, QStringLiteral("192.168.1.5"));
  QCOMPARE(s.UKEY, QStringLiteral("YSBiIGMgaG9zdCBwdw=="));  // kept encoded
  QCOMPARE(qm::DecodeBase64Text(s.UKEY), QStringLiteral("a b c host pw"));
}

void TestSysSet::passwordDefaultFollowsDefaultDBPassword() {
  QVERIFY(writeAll(ini_, "[SysSet]\nDefaultDBPassword=abc\n"));
  const qm::Settings s = qm::loadSettings(appDir_);
  QCOMPARE(s.DefaultDBPassword, QStringLiteral("abc"));
  QCOMPARE(s.serverPassword(), QStringLiteral("abc"));
}

void TestSysSet::saveSetting() {
  // An existing key keeps its spelling in the file (DefaultCk) when its value is replaced.
  QVERIFY(writeAll(ini_, "[sysset]\nDefaultCk=old\n"));
  QString error;
  QVERIFY2(qm::saveSetting(appDir_, QStringLiteral("DefaultCK"), QStringLiteral("新仓"), &error),
           qPrintable(error));
  QVERIFY(qm::saveSetting(appDir_, QStringLiteral("iStockTip"), 1));
  // Key names match in any case, and each key belongs to a fixed section: serverport is written as
  // ServerPort under a newly added [Servercfg].
  QVERIFY(qm::saveSetting(appDir_, QStringLiteral("serverport"), QStringLiteral("9296")));
  QCOMPARE(QString::fromUtf8(readAll(ini_)),
           QStringLiteral("[sysset]\nDefaultCk=新仓\niStockTip=1\n[Servercfg]\nServerPort=9296\n"));

  const QByteArray before = readAll(ini_);
  // The refused cases are an unknown key, a non-number for a number key, 2 for a yes/no key, and a
  // value with a line break, which would split its line in the file.
  QVERIFY(!qm::saveSetting(appDir_, QStringLiteral("NoSuchKey"), QStringLiteral("1"), &error));
  QVERIFY(!qm::saveSetting(appDir_, QStringLiteral("FontSize"), QStringLiteral("big"), &error));
  QVERIFY(!qm::saveSetting(appDir_, QStringLiteral("iStockTip"), 2, &error));
  QVERIFY(!qm::saveSetting(appDir_, QStringLiteral("IME"), QStringLiteral("a\nb"), &error));
  QCOMPARE(readAll(ini_), before);
  // Several keys: all of them or none.
  QVERIFY(!qm::saveSettings(appDir_,
                            {{QStringLiteral("ServerIP"), QStringLiteral("10.0.0.1")},
                             {QStringLiteral("LoginNetName"), QStringLiteral("a\nb")}},
                            &error));
  QCOMPARE(readAll(ini_), before);
  QVERIFY2(qm::saveSettings(appDir_,
                            {{QStringLiteral("ServerIP"), QStringLiteral("10.0.0.1")},
                             {QStringLiteral("ServerPort"), QStringLiteral("3050")}},
                            &error),
           qPrintable(error));
  // ServerPort, already present, is updated where it stands, and ServerIP is appended after it.
  QCOMPARE(QString::fromUtf8(readAll(ini_)),
           QStringLiteral("[sysset]\nDefaultCk=新仓\niStockTip=1\n[Servercfg]\nServerPort=3050\n"
                          "ServerIP=10.0.0.1\n"));

  qm::Settings s = qm::loadSettings(appDir_);
  // applySetting changes only the in-memory Settings, uses the same case-insensitive key lookup,
  // and rejects unknown keys.
  QVERIFY(qm::applySetting(s, QStringLiteral("fontsize"), QStringLiteral("10")));
  QCOMPARE(s.FontSize, 10);
  QVERIFY(!qm::applySetting(s, QStringLiteral("NoSuchKey"), QStringLiteral("1")));
}

void TestSysSet::connectionMode_data() {
  QTest::addColumn<int>("value");
  QTest::addColumn<int>("expected");  // -1: refused
  // Only 326, 929 and 912 map to a mode; any other value, including 0 and negatives, gives an
  // empty optional.
  QTest::newRow("local") << 326 << int(qm::ConnectionMode::Local);
  QTest::newRow("network") << 929 << int(qm::ConnectionMode::Network);
  QTest::newRow("cloud") << 912 << int(qm::ConnectionMode::Cloud);
  QTest::newRow("zero") << 0 << -1;
  QTest::newRow("327") << 327 << -1;
  QTest::newRow("-326") << -326 << -1;
}

void TestSysSet::connectionMode() {
  QFETCH(int, value);
  QFETCH(int, expected);
  const auto mode = qm::parseConnectionMode(value);
  QCOMPARE(mode ? int(*mode) : -1, expected);
}

void TestSysSet::base64Text_data() {
  QTest::addColumn<QString>("encoded");
  QTest::addColumn<QString>("decoded");
  QTest::newRow("default password") << "NTg2"
                                    << "586";
  QTest::newRow("Chinese") << "5a+G56CBMTIz"
                           << "密码123";
  QTest::newRow("empty") << ""
                         << "";
  // Every decoding failure, whether bad characters, a blank inside or bytes that are not UTF-8,
  // gives an empty string.
  QTest::newRow("not Base64") << "@@@@"
                              << "";
  QTest::newRow("blank inside") << "NT g2"
                                << "";
  QTest::newRow("not UTF-8") << "/w=="
                             << "";
}

void TestSysSet::base64Text() {
  QFETCH(QString, encoded);
  QFETCH(QString, decoded);
  QCOMPARE(qm::DecodeBase64Text(encoded), decoded);
  // Encoding is checked only when decoding gave text, since an empty result is also what a failure
  // gives.
  if (!decoded.isEmpty()) QCOMPARE(qm::EncodeBase64Text(decoded), encoded);
}

QTEST_APPLESS_MAIN(TestSysSet)
#include "tst_sysset.moc"
