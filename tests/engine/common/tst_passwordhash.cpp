/*
 * Checks the PBKDF2-SHA256 routine against fixed hex vectors, and the stored-hash text built on
 * it. hashPassword writes four $-separated parts: the scheme, the iteration count 20000, a Base64
 * salt and a Base64 hash. verifyPassword checks a password against such text, while isPasswordHash
 * judges only its form. The malformed rows start from one real hash and damage one part each, so
 * each row exercises a single check.
 */
#include <QtTest>

#include "engine/common/PasswordHash.h"

class TestPasswordHash : public QObject {
  Q_OBJECT
 private slots:
  void pbkdf2Vectors_data();
  void pbkdf2Vectors();
  void hashAndVerify_data();
  void hashAndVerify();
  void malformedNeverMatches_data();
  void malformedNeverMatches();
};

void TestPasswordHash::pbkdf2Vectors_data() {
  QTest::addColumn<QByteArray>("password");
  QTest::addColumn<QByteArray>("salt");
  QTest::addColumn<int>("iterations");
  QTest::addColumn<QByteArray>("expectedHex");
  QTest::newRow("RFC 7914, two blocks")
      << QByteArray("passwd") << QByteArray("salt") << 1
      << QByteArray(
             "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
             "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783");
  QTest::newRow("4096 iterations")
      << QByteArray("password") << QByteArray("salt") << 4096
      << QByteArray("c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a");
  QTest::newRow("UTF-8, partial block")
      << QStringLiteral("密码").toUtf8() << QByteArray("NaCl") << 3
      << QByteArray(
             "51baf7f9ff91e33922b15f1f07f4c362ba018cbe0449180646311d2c560308d986e5c192ad8f8466");
}

void TestPasswordHash::pbkdf2Vectors() {
  QFETCH(QByteArray, password);
  QFETCH(QByteArray, salt);
  QFETCH(int, iterations);
  QFETCH(QByteArray, expectedHex);
  // The key length asked for is half the hex length, so the rows also cover output spanning two
  // 32-byte blocks (64 bytes) and output ending in a partial block (40 bytes).
  QCOMPARE(qm::pbkdf2Sha256(password, salt, iterations, int(expectedHex.size() / 2)).toHex(),
           expectedHex);
}

void TestPasswordHash::hashAndVerify_data() {
  QTest::addColumn<QString>("password");
  QTest::addColumn<QString>("other");
  QTest::newRow("default") << "586"
                           << "587";
  QTest::newRow("Chinese") << "管理员密码"
                           << "管理员密吗";
  // An empty password still hashes and verifies, and a single blank must not match it.
  QTest::newRow("empty") << ""
                         << " ";
  QTest::newRow("case") << "Admin"
                        << "admin";
}

void TestPasswordHash::hashAndVerify() {
  QFETCH(QString, password);
  QFETCH(QString, other);
  const QString stored = qm::hashPassword(password);
  // 20000 is the iteration count written into every new hash.
  QVERIFY(stored.startsWith(QStringLiteral("pbkdf2-sha256$20000$")));
  QVERIFY(qm::isPasswordHash(stored));
  QVERIFY(qm::verifyPassword(password, stored));
  QVERIFY(!qm::verifyPassword(other, stored));
  // A fresh salt every time.
  const QString again = qm::hashPassword(password);
  // Hashing the same password twice gives different stored text because the salt changes, yet both
  // results verify.
  QVERIFY(again != stored);
  QVERIFY(qm::verifyPassword(password, again));
}

void TestPasswordHash::malformedNeverMatches_data() {
  QTest::addColumn<QString>("stored");
  // A valid hash of "586" taken apart and damaged in one place per row.
  const QStringList p = qm::hashPassword(QStringLiteral("586")).split(u'$');
  QCOMPARE(p.size(), 4);
  auto join = [](const QStringList& parts) { return parts.join(u'$'); };
  auto with = [&](int i, const QString& v) {
    QStringList q = p;
    q[i] = v;
    return join(q);
  };
  QTest::newRow("the plain password") << "586";
  QTest::newRow("empty") << "";
  QTest::newRow("other scheme") << with(0, QStringLiteral("pbkdf2-sha1"));
  QTest::newRow("zero iterations") << with(1, QStringLiteral("0"));
  QTest::newRow("iterations not a number") << with(1, QStringLiteral("many"));
  QTest::newRow("salt not Base64") << with(2, QStringLiteral("***"));
  QTest::newRow("empty salt") << with(2, QString());
  QTest::newRow("short hash") << with(3, p[3].left(20));
  // 32 bytes of 'x' in Base64 keeps the right form and length but is not the hash of 586. This is
  // the one row where isPasswordHash holds while verifyPassword still fails.
  QTest::newRow("other hash") << with(3, QString::fromLatin1(QByteArray(32, 'x').toBase64()));
  QTest::newRow("extra part") << join(p) + QStringLiteral("$x");
  QTest::newRow("missing part") << join(p.mid(0, 3));
}

void TestPasswordHash::malformedNeverMatches() {
  QFETCH(QString, stored);
  QVERIFY(!qm::verifyPassword(QStringLiteral("586"), stored));
  // Rows are told apart by their data tag, so renaming the "other hash" row would break this
  // check.
  const bool wellFormed = QByteArray(QTest::currentDataTag()) == "other hash";
  QCOMPARE(qm::isPasswordHash(stored), wellFormed);
}

QTEST_APPLESS_MAIN(TestPasswordHash)
#include "tst_passwordhash.moc"
