/*
 * Checks the version helpers. A data-driven test passes version strings to
 * qm::detail::majorMinorOf and expects the first two numeric parts without leading zeros, or an
 * empty string when there are fewer than two numeric parts. A second test checks that the full
 * file-version text is non-empty and starts with the major.minor text followed by a dot.
 */
#include <QtTest>

#include "engine/common/Version.h"

// The version texts of the caption, the status bar and the about window.
class TestVersion : public QObject {
  Q_OBJECT
 private slots:
  void majorMinor_data() {
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("majorMinor");
    QTest::newRow("three parts") << "1.0.0"
                                 << "1.0";
    QTest::newRow("four parts") << "2.13.4.7"
                                << "2.13";
    QTest::newRow("two parts") << "3.5"
                               << "3.5";
    QTest::newRow("leading zeros") << "01.02.3"
                                   << "1.2";
    QTest::newRow("one part") << "3"
                              << "";
    QTest::newRow("not numbers") << "a.b.c"
                                 << "";
    QTest::newRow("empty") << ""
                           << "";
  }
  void majorMinor() {
    QFETCH(QString, version);
    QFETCH(QString, majorMinor);
    // Traced from the rows: "01.02.3" gives "1.2", while "3" and "a.b.c" both give "".
    QCOMPARE(qm::detail::majorMinorOf(version), majorMinor);
  }

  // Both texts come from the one project version.
  void programVersion() {
    const QString full = qm::GetFileVersionText();
    QVERIFY(!full.isEmpty());
    QVERIFY(!qm::GetMajorMinorVersion().isEmpty());
    QVERIFY(full.startsWith(qm::GetMajorMinorVersion() + "."));
  }
};

QTEST_MAIN(TestVersion)
#include "tst_version.moc"
