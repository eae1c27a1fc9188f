// Creating, deleting and re-keying account sets in a program folder of the
// test, as the account-set chooser does it.

#include <QtTest>

#include "engine/common/PasswordHash.h"
#include "engine/data/AccountSets.h"
#include "engine/data/DatabaseFiles.h"
#include "engine/db/Database.h"
#include "support/TestAccountSet.h"

using namespace qm;
using data::FocusField;
using data::Severity;

// Registers the enums with Qt's meta-type system, so the data-driven tests can carry Severity and
// FocusField values in QFETCH columns and compare them with QCOMPARE.
Q_DECLARE_METATYPE(qm::data::Severity)
Q_DECLARE_METATYPE(qm::data::FocusField)

namespace {

// Every test creates its account sets with this password. The delete and password-change tests
// type it back to prove that the stored hash still accepts it, or no longer does.
const QString kDefault = QStringLiteral("586");

// One catalogue row as read straight from MUTILDBTABLE. Unlike listAccountSets, it includes the
// stored password column.
struct Row {
  std::int64_t id = 0;
  QString name, password, note;
  QDate date;
};

// Reads every catalogue row in ID order through its own connection and transaction. It checks what
// the account-set functions committed without relying on the API under test.
std::vector<Row> catalogueRows(const qm::test::TestAppDir& app) {
  auto conn = app.openCatalogue();
  db::Transaction tx(*conn);
  db::Statement st = tx.prepare(
      QStringLiteral("SELECT ID, DBNAME, DBPWD, DBNOTE, DBDATE FROM MUTILDBTABLE ORDER BY ID"));
  st.execute();
  std::vector<Row> rows;
  while (st.next()) rows.push_back({st.integer(0), st.text(1), st.text(2), st.text(3), st.date(4)});
  return rows;
}

// Returns the sorted file names in the data folder. A fresh test folder holds only the catalogue
// and the template, so any extra or missing name means a file was left behind or lost.
QStringList dataFiles(const qm::test::TestAppDir& app) {
  QStringList files = QDir(app.dataDir()).entryList(QDir::Files);
  files.sort();
  return files;
}

}  // namespace

class TestAccountSets : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { qm::test::prepareProcess(); }
  void programFolder();
  void programFolderFromNothing();
  void createRefused_data();
  void createRefused();
  void createStoresHashedPassword();
  void sameNameTwiceKeepsOneRow();
  void chineseNameAndFourByteNote();
  void createWithoutTemplateFails();
  void createWithBrokenCatalogueLeavesNoFile();
  void remove_data();
  void remove();
  void removeRefused_data();
  void removeRefused();
  void templateNeverDeleted();
  void changePassword_data();
  void changePassword();
  void emptyNewPasswordIsAccepted();
};

// A new test folder has the five subfolders and only the two database files. Its catalogue is
// empty, both as raw rows and through listAccountSets.
void TestAccountSets::programFolder() {
  qm::test::TestAppDir app;
  for (const char* sub : {"data", "Backup", "GridDB", "Reports", "Excel"})
    QVERIFY2(QFileInfo(app.path() + QString::fromLatin1(sub)).isDir(), sub);
  QCOMPARE(dataFiles(app),
           (QStringList{QStringLiteral("MUTILDB.FDB"), QStringLiteral("qmSale.FDB")}));
  QVERIFY(catalogueRows(app).empty());
  auto conn = app.openCatalogue();
  QVERIFY(data::listAccountSets(*conn).empty());
}

// The first start in an empty folder makes everything; later starts leave
// the files as they are.
void TestAccountSets::programFolderFromNothing() {
  QTemporaryDir dir;
  // The non-ASCII folder name checks that folder creation and database attach work with paths in
  // Chinese characters.
  const QString appDir = dir.path() + QStringLiteral("/程序/");
  QString error;
  QVERIFY2(data::ensureProgramFolder(appDir, &error), qPrintable(error));
  const QString dataDir = appDir + QStringLiteral("data/");
  QCOMPARE(QDir(dataDir).entryList(QDir::Files),
           (QStringList{QStringLiteral("MUTILDB.FDB"), QStringLiteral("qmSale.FDB")}));
  for (const char* sub : {"Backup", "GridDB", "Reports", "Excel"})
    QVERIFY2(QFileInfo(appDir + QString::fromLatin1(sub)).isDir(), sub);
  {
    // A template made from nothing holds exactly one row in ZlUserInfo.
    auto tmpl = qm::test::attach(dataDir + QStringLiteral("qmSale.FDB"));
    db::Transaction tx(*tmpl);
    QVERIFY(std::get<std::int64_t>(tx.scalar(QStringLiteral("SELECT COUNT(*) FROM ZlUserInfo"))) ==
            1);
  }
  // Never overwritten: a file in the template's place stays as it is.
  const QString tmplPath = dataDir + QStringLiteral("qmSale.FDB");
  // Replaces the template with a four-byte text file. After a second ensureProgramFolder call, the
  // file count of two shows that no replacement template was added beside it.
  QVERIFY(QFile::remove(tmplPath));
  QFile f(tmplPath);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write("kept");
  f.close();
  QVERIFY2(data::ensureProgramFolder(appDir, &error), qPrintable(error));
  QVERIFY(f.open(QIODevice::ReadOnly));
  QCOMPARE(f.readAll(), QByteArray("kept"));
  QCOMPARE(QDir(dataDir).entryList(QDir::Files).size(), 2);
}

void TestAccountSets::createRefused_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("message");
  // These are the messages a name check can give. The rows with blanks and mixed case show that
  // names are compared trimmed and without regard to case.
  const QString empty = QStringLiteral("请输入账套名称，请使用数字或字母。");
  const QString builtIn = QStringLiteral("该名称为系统内置账套，不能使用这个名称，请重新输入。");
  const QString exists = QStringLiteral("该账套文件已存在，请重新输入。");
  QTest::newRow("empty") << QString() << empty;
  QTest::newRow("blank") << QStringLiteral("  \t ") << empty;
  // The template's full file name and its stem are both reserved, in any case and with blanks
  // around them. The catalogue's stem is reserved as well.
  QTest::newRow("template file name") << QStringLiteral("qmSale.FDB") << builtIn;
  QTest::newRow("template file name upper") << QStringLiteral("QMSALE.FDB") << builtIn;
  QTest::newRow("template file name mixed") << QStringLiteral(" qmsale.Fdb ") << builtIn;
  QTest::newRow("template stem") << QStringLiteral("qmSale") << builtIn;
  QTest::newRow("template stem other case") << QStringLiteral("QMSALE") << builtIn;
  QTest::newRow("catalogue stem") << QStringLiteral("mutildb") << builtIn;
  // A colon makes the connection string name a server: such a set could be
  // made but never opened.
  QTest::newRow("colon") << QStringLiteral("总店:2024") << QStringLiteral("账套名称不能包含“:”，请重新输入。");
  QTest::newRow("drive-like colon") << QStringLiteral("c:x") << QStringLiteral("账套名称不能包含“:”，请重新输入。");
  // Not a file name: refused before any file is touched; the reason comes
  // from the name check.
  QTest::newRow("parent folder") << QStringLiteral("../x") << QString();
  QTest::newRow("sub folder") << QStringLiteral("a/b") << QString();
  QTest::newRow("dot file") << QStringLiteral(".hidden") << QString();
}

void TestAccountSets::createRefused() {
  QFETCH(QString, name);
  QFETCH(QString, message);
  qm::test::TestAppDir app;
  const QStringList before = dataFiles(app);
  const data::AccountSetResult r = data::createAccountSet(app.path(), name, QString(), kDefault);
  QVERIFY(!r.ok);
  QCOMPARE(r.severity, Severity::Warning);
  QCOMPARE(r.focus, FocusField::Name);
  // An empty expected message means the exact wording comes from the name check. The test then
  // checks only that the text ends in the retry phrase and has a reason before it.
  if (message.isEmpty()) {
    QVERIFY2(r.message.endsWith(QStringLiteral("请重新输入。")), qPrintable(r.message));
    QVERIFY(r.message.size() > QStringLiteral("请重新输入。").size());
  } else {
    QCOMPARE(r.message, message);
  }
  // A refused name leaves the data folder unchanged and adds no catalogue row. The next check also
  // looks for a .FDB file in the program folder itself, which is where a name like "../x" resolved
  // against the data folder would land.
  QCOMPARE(dataFiles(app), before);
  QVERIFY(QDir(app.path()).entryList(QStringList{QStringLiteral("*.FDB")}, QDir::Files).isEmpty());
  QVERIFY(catalogueRows(app).empty());
}

void TestAccountSets::createStoresHashedPassword() {
  qm::test::TestAppDir app;
  // Name and note are passed with blanks around them. The row, the listing and the file name all
  // use the trimmed text.
  const data::AccountSetResult r = data::createAccountSet(app.path(), QStringLiteral(" shop1 "),
                                                          QStringLiteral("  门店一  "), kDefault);
  QVERIFY2(r.ok, qPrintable(r.message));
  QCOMPARE(r.message, QStringLiteral("建立账套成功。"));
  QCOMPARE(r.severity, Severity::Info);
  QVERIFY(QFileInfo(app.accountSetPath(QStringLiteral("shop1"))).isFile());

  const std::vector<Row> rows = catalogueRows(app);
  QCOMPARE(rows.size(), size_t(1));
  QCOMPARE(rows[0].name, QStringLiteral("shop1"));
  QCOMPARE(rows[0].note, QStringLiteral("门店一"));
  QCOMPARE(rows[0].date, QDate::currentDate());
  // The password is never kept in the clear.
  QVERIFY(rows[0].password != kDefault);
  // The stored value must be recognised as a hash and must verify against the password that was
  // given.
  QVERIFY(isPasswordHash(rows[0].password));
  QVERIFY(verifyPassword(kDefault, rows[0].password));

  // The list shows the row without its password.
  auto conn = app.openCatalogue();
  // The listing gives id, name, creation date and note, and these must match the raw row.
  const std::vector<data::AccountSetRow> list = data::listAccountSets(*conn);
  QCOMPARE(list.size(), size_t(1));
  QCOMPARE(list[0].id, rows[0].id);
  QCOMPARE(list[0].name, QStringLiteral("shop1"));
  QCOMPARE(list[0].created, QDate::currentDate());
  QCOMPARE(list[0].note, QStringLiteral("门店一"));

  // The new account set is a working copy of the template.
  auto set = qm::test::attach(app.accountSetPath(QStringLiteral("shop1")));
  db::Transaction tx(*set);
  // A nonzero count of ZlFunModule rows shows the copy carries the template's data rather than
  // being an empty database.
  QVERIFY(std::get<std::int64_t>(tx.scalar(QStringLiteral("SELECT COUNT(*) FROM ZlFunModule"))) >
          0);
}

void TestAccountSets::sameNameTwiceKeepsOneRow() {
  qm::test::TestAppDir app;
  QVERIFY(data::createAccountSet(app.path(), QStringLiteral("abc"), QString(), kDefault).ok);
  // Creating the name again, even in another case, gets the existing-file message. Afterwards
  // there is still one catalogue row and one abc.FDB.
  for (const QString& again : {QStringLiteral("abc"), QStringLiteral("ABC")}) {
    const data::AccountSetResult r = data::createAccountSet(app.path(), again, QString(), kDefault);
    QVERIFY(!r.ok);
    QCOMPARE(r.message, QStringLiteral("该账套文件已存在，请重新输入。"));
  }
  QCOMPARE(catalogueRows(app).size(), size_t(1));
  QCOMPARE(dataFiles(app), (QStringList{QStringLiteral("MUTILDB.FDB"), QStringLiteral("abc.FDB"),
                                        QStringLiteral("qmSale.FDB")}));
}

void TestAccountSets::chineseNameAndFourByteNote() {
  qm::test::TestAppDir app;
  const QString name = QStringLiteral("上海门店账套");
  // The note mixes an emoji with CJK extension characters outside the Basic Multilingual Plane.
  // These take four bytes in UTF-8 and a surrogate pair in QString, and they must come back from
  // the catalogue unchanged.
  const QString note = QString::fromUtf8("分店😀𠀀𩸽 note");
  const data::AccountSetResult r = data::createAccountSet(app.path(), name, note, kDefault);
  QVERIFY2(r.ok, qPrintable(r.message));
  auto conn = app.openCatalogue();
  const std::vector<data::AccountSetRow> list = data::listAccountSets(*conn);
  QCOMPARE(list.size(), size_t(1));
  QCOMPARE(list[0].name, name);
  QCOMPARE(list[0].note, note);
  // Attaching the set's path proves that a database file named in Chinese can be opened.
  auto set = qm::test::attach(app.accountSetPath(name));
  QVERIFY(set->isOpen());
}

void TestAccountSets::createWithoutTemplateFails() {
  qm::test::TestAppDir app;
  // With the template removed there is nothing to copy. The result is an Error with the plain
  // failure text, no new file and no catalogue row.
  QVERIFY(QFile::remove(app.dataDir() + QStringLiteral("qmSale.FDB")));
  const data::AccountSetResult r =
      data::createAccountSet(app.path(), QStringLiteral("abc"), QString(), kDefault);
  QVERIFY(!r.ok);
  QCOMPARE(r.severity, Severity::Error);
  QCOMPARE(r.message, QStringLiteral("建立账套失败。"));
  QVERIFY(!QFileInfo::exists(app.accountSetPath(QStringLiteral("abc"))));
  QVERIFY(catalogueRows(app).empty());
}

// The copy is made, then the row cannot be added: the copy goes again.
void TestAccountSets::createWithBrokenCatalogueLeavesNoFile() {
  qm::test::TestAppDir app;
  // Overwriting the catalogue with junk bytes makes adding the row fail after the template copy
  // has been made.
  QFile catalogue(app.catalogPath());
  QVERIFY(catalogue.open(QIODevice::WriteOnly | QIODevice::Truncate));
  catalogue.write("damaged");
  catalogue.close();
  const data::AccountSetResult r =
      data::createAccountSet(app.path(), QStringLiteral("abc"), QString(), kDefault);
  QVERIFY(!r.ok);
  QCOMPARE(r.severity, Severity::Error);
  QVERIFY2(r.message.startsWith(QStringLiteral("建立账套失败。")), qPrintable(r.message));
  QVERIFY2(r.message.size() > QStringLiteral("建立账套失败。").size(), "the error text follows");
  QVERIFY(!QFileInfo::exists(app.accountSetPath(QStringLiteral("abc"))));
}

void TestAccountSets::remove_data() {
  QTest::addColumn<QString>("typed");
  // The typed password is trimmed before it is checked, so blanks around it still match.
  QTest::newRow("default password") << QStringLiteral("586");
  QTest::newRow("trimmed") << QStringLiteral("  586 ");
}

void TestAccountSets::remove() {
  QFETCH(QString, typed);
  qm::test::TestAppDir app;
  QVERIFY(data::createAccountSet(app.path(), QStringLiteral("keep"), QString(), kDefault).ok);
  QVERIFY(data::createAccountSet(app.path(), QStringLiteral("gone"), QString(), kDefault).ok);
  // Deleting one set removes only that set's file and row; the other set's file and row remain.
  const data::AccountSetResult r =
      data::deleteAccountSet(app.path(), QStringLiteral("gone"), typed);
  QVERIFY2(r.ok, qPrintable(r.message));
  QVERIFY(!QFileInfo::exists(app.accountSetPath(QStringLiteral("gone"))));
  const std::vector<Row> rows = catalogueRows(app);
  QCOMPARE(rows.size(), size_t(1));
  QCOMPARE(rows[0].name, QStringLiteral("keep"));
  QVERIFY(QFileInfo::exists(app.accountSetPath(QStringLiteral("keep"))));
}

void TestAccountSets::removeRefused_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<bool>("removeFileFirst");
  QTest::addColumn<QString>("message");
  QTest::addColumn<Severity>("severity");
  const QString wrong = QStringLiteral("您提供的账套密码不正确，不能删除。");
  // Wrong, empty or differently written passwords are Warnings. A blank name, or one not in the
  // catalogue, is refused even with the right password typed. A catalogue row whose file is gone
  // is an Error.
  QTest::newRow("empty password") << "shop"
                                  << "" << false << wrong << Severity::Warning;
  QTest::newRow("wrong password") << "shop"
                                  << "123" << false << wrong << Severity::Warning;
  // Full-width digits are not turned into ASCII digits, so they do not verify against the stored
  // hash.
  QTest::newRow("full-width digits") << "shop"
                                     << "５８６" << false << wrong << Severity::Warning;
  QTest::newRow("no name") << " "
                           << "586" << false
                           << QStringLiteral("请在列表中选择一个账套后点删除账套。")
                           << Severity::Warning;
  QTest::newRow("not in the catalogue")
      << "other"
      << "586" << false << QStringLiteral("当前没有账套信息。") << Severity::Warning;
  QTest::newRow("file missing") << "shop"
                                << "586" << true
                                << QStringLiteral("当前选中的账套文件不存在，删除失败。")
                                << Severity::Error;
}

void TestAccountSets::removeRefused() {
  QFETCH(QString, name);
  QFETCH(QString, typed);
  QFETCH(bool, removeFileFirst);
  QFETCH(QString, message);
  QFETCH(Severity, severity);
  qm::test::TestAppDir app;
  QVERIFY(data::createAccountSet(app.path(), QStringLiteral("shop"), QString(), kDefault).ok);
  const QString file = app.accountSetPath(QStringLiteral("shop"));
  // Only the file-missing row removes the file first. In every row the catalogue keeps its one
  // row, and the file still exists unless the test removed it.
  if (removeFileFirst) QVERIFY(QFile::remove(file));
  const data::AccountSetResult r = data::deleteAccountSet(app.path(), name, typed);
  QVERIFY(!r.ok);
  QCOMPARE(r.message, message);
  QCOMPARE(r.severity, severity);
  QCOMPARE(catalogueRows(app).size(), size_t(1));
  QCOMPARE(QFileInfo::exists(file), !removeFileFirst);
}

// A catalogue row naming the template (written by some other tool) does not
// lead to the template's deletion, even with the right password.
void TestAccountSets::templateNeverDeleted() {
  qm::test::TestAppDir app;
  // These are the stems of the template and the catalogue, written in different cases.
  const QStringList names = {QStringLiteral("qmSale"), QStringLiteral("QMSALE"),
                             QStringLiteral("MUTILDB")};
  {
    auto conn = app.openCatalogue();
    db::Transaction tx(*conn);
    // The rows are inserted directly with a hash of kDefault, because createAccountSet would
    // refuse these names.
    for (const QString& name : names)
      tx.exec(QStringLiteral("INSERT INTO MUTILDBTABLE (DBNAME, DBPWD) VALUES (?, ?)"),
              {name, hashPassword(kDefault)});
    tx.commit();
  }
  for (const QString& name : names) {
    const data::AccountSetResult r = data::deleteAccountSet(app.path(), name, kDefault);
    QVERIFY(!r.ok);
    QCOMPARE(r.message, QStringLiteral("该账套为系统内置账套，不能删除。"));
  }
  // Neither database file was deleted, and all three inserted rows remain.
  QCOMPARE(dataFiles(app),
           (QStringList{QStringLiteral("MUTILDB.FDB"), QStringLiteral("qmSale.FDB")}));
  QCOMPARE(catalogueRows(app).size(), size_t(3));
}

void TestAccountSets::changePassword_data() {
  QTest::addColumn<QString>("oldPassword");
  QTest::addColumn<QString>("new1");
  QTest::addColumn<QString>("new2");
  QTest::addColumn<bool>("ok");
  QTest::addColumn<QString>("message");
  QTest::addColumn<FocusField>("focus");
  // The second entry has blanks around it yet still matches, so both entries are trimmed before
  // they are compared. The new hash verifies against the trimmed first entry.
  QTest::newRow("changed") << "586"
                           << "k9.x"
                           << " k9.x " << true
                           << QStringLiteral("该账套的新密码修改成功，请记住新密码。")
                           << FocusField::None;
  QTest::newRow("wrong old password")
      << "587"
      << "k9.x"
      << "k9.x" << false << QStringLiteral("输入的账套旧密码不正确，请重试。")
      << FocusField::OldPassword;
  // An empty old password counts as wrong, just like a mismatched one, and focus goes to the
  // old-password field.
  QTest::newRow("empty old password")
      << ""
      << "k9.x"
      << "k9.x" << false << QStringLiteral("输入的账套旧密码不正确，请重试。")
      << FocusField::OldPassword;
  QTest::newRow("new entries differ")
      << "586"
      << "k9.x"
      << "k9.y" << false << QStringLiteral("两次输入的新密码不一样，请重新输入。")
      << FocusField::NewPassword;
}

void TestAccountSets::changePassword() {
  QFETCH(QString, oldPassword);
  QFETCH(QString, new1);
  QFETCH(QString, new2);
  QFETCH(bool, ok);
  QFETCH(QString, message);
  QFETCH(FocusField, focus);
  qm::test::TestAppDir app;
  QVERIFY(data::createAccountSet(app.path(), QStringLiteral("shop"), QString(), kDefault).ok);
  // This is the stored hash before the change; a refused change must leave it exactly as it was.
  const QString before = catalogueRows(app).at(0).password;
  const data::AccountSetResult r =
      data::changeAccountSetPassword(app.path(), QStringLiteral("shop"), oldPassword, new1, new2);
  QCOMPARE(r.ok, ok);
  QCOMPARE(r.message, message);
  QCOMPARE(r.focus, focus);
  const QString after = catalogueRows(app).at(0).password;
  if (!ok) {
    QCOMPARE(after, before);  // untouched
    return;
  }
  QVERIFY(isPasswordHash(after));
  QVERIFY(verifyPassword(new1.trimmed(), after));
  // The old password no longer deletes; the new one does.
  QVERIFY(!data::deleteAccountSet(app.path(), QStringLiteral("shop"), kDefault).ok);
  QVERIFY(data::deleteAccountSet(app.path(), QStringLiteral("shop"), new1).ok);
  QVERIFY(catalogueRows(app).empty());
}

// An empty new password in both entries is accepted and stored as a hash. After that, only an
// empty typed password deletes the set.
void TestAccountSets::emptyNewPasswordIsAccepted() {
  qm::test::TestAppDir app;
  QVERIFY(data::createAccountSet(app.path(), QStringLiteral("shop"), QString(), kDefault).ok);
  const data::AccountSetResult r = data::changeAccountSetPassword(
      app.path(), QStringLiteral("shop"), kDefault, QString(), QString());
  QVERIFY2(r.ok, qPrintable(r.message));
  const QString stored = catalogueRows(app).at(0).password;
  QVERIFY(!stored.isEmpty());  // even the empty password is kept as a hash
  QVERIFY(verifyPassword(QString(), stored));
  QVERIFY(!data::deleteAccountSet(app.path(), QStringLiteral("shop"), kDefault).ok);
  QVERIFY(data::deleteAccountSet(app.path(), QStringLiteral("shop"), QString()).ok);
}

QTEST_MAIN(TestAccountSets)
#include "tst_accountsets.moc"
