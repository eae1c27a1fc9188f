/*
 * Tests qm::IniFile, which reads and edits an INI file on disk. Section and key names match
 * without regard to case, values are trimmed, and everything after the first '=' is the value.
 * Writes change only the affected line or append to the end of a section or of the file, keeping
 * comments, spacing, order and the file's line-break style, and refuse names or values that cannot
 * stay on one line. Text in GB18030 is read as well as UTF-8, and rewriting produces UTF-8. init
 * runs before each test function and deletes the file, so each one starts without it.
 */
#include <QStringEncoder>
#include <QtTest>

#include "engine/common/IniFile.h"

namespace {

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& data) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

}  // namespace

class TestIniFile : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void readIgnoresCase_data();
  void readIgnoresCase();
  void writeKeepsLayout();
  void missingFileAndKeys();
  void listsEraseAndDelete();
  void refusesWhatOneLineCannotHold();
  void keepsLineBreaksAndReadsGbk();

 private:
  QTemporaryDir dir_;
  // Set again in init before each test function.
  QString path_;
};

// Holds a comment line, padded key and value, a value containing '=', an empty value and a
// non-numeric value, one for each parsing rule.
static const char kSample[] =
    "; written by hand\n"
    "[sysset]\n"
    "DefaultCk=仓库一\n"
    "  PageCount = 50  \n"
    "Note= a b = c \n"
    "Empty=\n"
    "Bad=12abc\n"
    "\n"
    "[Servercfg]\n"
    "ServerIp=10.0.0.2\n";

void TestIniFile::init() {
  path_ = dir_.filePath(QStringLiteral("SysSet.ini"));
  QFile::remove(path_);
}

void TestIniFile::readIgnoresCase_data() {
  QTest::addColumn<QString>("section");
  QTest::addColumn<QString>("key");
  QTest::addColumn<QString>("expected");
  QTest::newRow("other case of both") << "SysSet"
                                      << "DefaultCK"
                                      << "仓库一";
  QTest::newRow("upper case") << "SYSSET"
                              << "DEFAULTCK"
                              << "仓库一";
  QTest::newRow("blanks around name and value") << "sysset"
                                                << "pagecount"
                                                << "50";
  QTest::newRow("text after the first =") << "SysSet"
                                          << "Note"
                                          << "a b = c";
  QTest::newRow("present but empty") << "SysSet"
                                     << "Empty"
                                     << "";
  QTest::newRow("second section") << "SERVERCFG"
                                  << "ServerIP"
                                  << "10.0.0.2";
  // Lookups stay inside the named section; a key existing in another section is not found.
  QTest::newRow("key of another section") << "Servercfg"
                                          << "PageCount"
                                          << "<default>";
  // Lines beginning with ';' are comments and never count as keys, even when asked for by their
  // full text.
  QTest::newRow("comment is no key") << "SysSet"
                                     << "; written by hand"
                                     << "<default>";
}

void TestIniFile::readIgnoresCase() {
  QFETCH(QString, section);
  QFETCH(QString, key);
  QFETCH(QString, expected);
  QVERIFY(writeAll(path_, kSample));
  const qm::IniFile ini(path_);
  QCOMPARE(ini.readString(section, key, QStringLiteral("<default>")), expected);
  // hasKey is true for a key whose value is empty, as the "present but empty" row shows.
  QCOMPARE(ini.hasKey(section, key), expected != QLatin1String("<default>"));
}

void TestIniFile::writeKeepsLayout() {
  QVERIFY(writeAll(path_, kSample));
  const qm::IniFile ini(path_);
  QVERIFY(ini.writeString(QStringLiteral("SysSet"), QStringLiteral("DEFAULTCK"),
                          QStringLiteral("仓库二")));
  // A new key in an existing section goes after its last key and before the blank line ending it,
  // keeping the file's spelling of the section name.
  QVERIFY(ini.writeInt(QStringLiteral("SYSSET"), QStringLiteral("FontSize"), 9));
  // A missing section is appended at the end of the file with the caller's spelling.
  QVERIFY(ini.writeString(QStringLiteral("FloatSet"), QStringLiteral("PriceSet"),
                          QStringLiteral("0.00")));
  QCOMPARE(QString::fromUtf8(readAll(path_)), QStringLiteral("; written by hand\n"
                                                             "[sysset]\n"
                                                             "DefaultCk=仓库二\n"
                                                             "  PageCount = 50  \n"
                                                             "Note= a b = c \n"
                                                             "Empty=\n"
                                                             "Bad=12abc\n"
                                                             "FontSize=9\n"
                                                             "\n"
                                                             "[Servercfg]\n"
                                                             "ServerIp=10.0.0.2\n"
                                                             "[FloatSet]\n"
                                                             "PriceSet=0.00\n"));
  // writeInt stores decimal text that readInt reads back through case-insensitive names.
  QCOMPARE(ini.readInt(QStringLiteral("sysset"), QStringLiteral("fontsize"), 8), 9);
}

void TestIniFile::missingFileAndKeys() {
  const qm::IniFile missing(path_);
  QVERIFY(!missing.exists());
  QCOMPARE(missing.readString(QStringLiteral("SysSet"), QStringLiteral("IME"), QStringLiteral("x")),
           QStringLiteral("x"));
  // With no file the default comes back unchanged.
  QCOMPARE(missing.readInt(QStringLiteral("SysSet"), QStringLiteral("DBType"), 326), 326);
  QVERIFY(!missing.hasSection(QStringLiteral("SysSet")));
  QVERIFY(!missing.exists());  // reading creates nothing

  QVERIFY(writeAll(path_, kSample));
  const qm::IniFile ini(path_);
  QCOMPARE(ini.readInt(QStringLiteral("SysSet"), QStringLiteral("PageCount"), 100), 50);
  // A partial number such as "12abc" yields the default, not a parsed prefix or zero.
  QCOMPARE(ini.readInt(QStringLiteral("SysSet"), QStringLiteral("Bad"), 7), 7);
  QCOMPARE(ini.readInt(QStringLiteral("SysSet"), QStringLiteral("Empty"), 7), 7);
  // Non-numeric text and empty values likewise yield the default.
  QCOMPARE(ini.readInt(QStringLiteral("SysSet"), QStringLiteral("Note"), 7), 7);
}

void TestIniFile::listsEraseAndDelete() {
  // A second header for the same section, in upper case, repeats DefaultCk with another value.
  QVERIFY(writeAll(path_, QByteArray(kSample) + "[SYSSET]\nextra=1\ndefaultck=later\n"));
  const qm::IniFile ini(path_);
  // Each section is listed once, in order of first appearance and with its first spelling.
  QCOMPARE(ini.sections(), QStringList({"sysset", "Servercfg"}));
  QCOMPARE(ini.keys(QStringLiteral("SysSet")),
           QStringList({"DefaultCk", "PageCount", "Note", "Empty", "Bad", "extra"}));
  // A repeated section adds to the first; the first occurrence of a key wins.
  QCOMPARE(ini.readString(QStringLiteral("SysSet"), QStringLiteral("Extra")), QStringLiteral("1"));
  QCOMPARE(ini.readString(QStringLiteral("SysSet"), QStringLiteral("DefaultCK")),
           QStringLiteral("仓库一"));

  QVERIFY(ini.deleteKey(QStringLiteral("SYSSET"), QStringLiteral("DEFAULTCK")));
  QVERIFY(!ini.hasKey(QStringLiteral("SysSet"), QStringLiteral("DefaultCK")));
  QVERIFY(ini.eraseSection(QStringLiteral("SysSet")));
  // Erasing a section that does not exist counts as success.
  QVERIFY(ini.eraseSection(QStringLiteral("NoSuchSection")));
  // Both occurrences of the section went with their keys, leaving the comment and the other
  // section.
  QCOMPARE(QString::fromUtf8(readAll(path_)),
           QStringLiteral("; written by hand\n[Servercfg]\nServerIp=10.0.0.2\n"));
}

void TestIniFile::refusesWhatOneLineCannotHold() {
  QVERIFY(writeAll(path_, kSample));
  const qm::IniFile ini(path_);
  // Each row would break the one-line form: a line break in the value, '=' or a leading '[' in a
  // key, ']' in a section name, or an empty key or section.
  const QList<QStringList> refused = {
      {"SysSet", "IME", "two\nlines"}, {"SysSet", "a=b", "1"}, {"SysSet", "", "1"},
      {"Sys]Set", "IME", "1"},         {"", "IME", "1"},       {"SysSet", "[IME", "1"},
  };
  for (const QStringList& w : refused) {
    QString error;
    QVERIFY2(!ini.writeString(w[0], w[1], w[2], &error), qPrintable(w.join(u'|')));
    QVERIFY(!error.isEmpty());
  }
  // Refused writes leave the file byte for byte as it was.
  QCOMPARE(readAll(path_), QByteArray(kSample));
}

void TestIniFile::keepsLineBreaksAndReadsGbk() {
  // A file from a Windows installation: CRLF line breaks, GBK text.
  QStringEncoder gbk("GB18030");
  QVERIFY(gbk.isValid());
  const QByteArray name = gbk(QStringLiteral("张三"));
  // The value bytes are GB18030 and not valid UTF-8, so reading must fall back to that encoding.
  QVERIFY(writeAll(path_, "[SysSet]\r\nDefaultEmp=" + name + "\r\n"));
  const qm::IniFile ini(path_);
  QCOMPARE(ini.readString(QStringLiteral("SysSet"), QStringLiteral("DefaultEmp")),
           QStringLiteral("张三"));
  QVERIFY(ini.writeString(QStringLiteral("SysSet"), QStringLiteral("DefaultCK"),
                          QStringLiteral("总仓")));
  // After the edit the whole file is UTF-8, and the new line uses CRLF like the existing ones.
  QCOMPARE(QString::fromUtf8(readAll(path_)),
           QStringLiteral("[SysSet]\r\nDefaultEmp=张三\r\nDefaultCK=总仓\r\n"));
}

QTEST_APPLESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
