// The periods of the bill lists' year and month lists.

#include <QtTest>

#include "engine/common/Periods.h"

using namespace qm;

class TestPeriods : public QObject {
  Q_OBJECT

 private slots:
  void years_data();
  void years();
  void nextYearTwice();
  void months_data();
  void months();
  void openingPeriod();
  void unknownEntries();
};

void TestPeriods::years_data() {
  QTest::addColumn<QString>("entry");
  QTest::addColumn<QDate>("begin");  // the period's present start
  QTest::addColumn<int>("year");
  const QDate shown(2019, 3, 1);  // a period of an earlier year is shown
  QTest::newRow("今年") << "今年" << shown << 2024;
  QTest::newRow("去年") << "去年" << shown << 2023;
  QTest::newRow("前年") << "前年" << shown << 2022;
  QTest::newRow("上一年") << "上一年" << shown << 2018;
  QTest::newRow("下一年") << "下一年" << shown << 2020;
}

void TestPeriods::years() {
  QFETCH(QString, entry);
  QFETCH(QDate, begin);
  QFETCH(int, year);
  // Today is fixed at 2024-05-20. 今年, 去年 and 前年 count back from today, while 上一年 and 下一年 step from
  // the shown period's start in 2019, giving 2018 and 2020.
  const auto p = yearPeriod(entry, QDate(2024, 5, 20), begin);
  QVERIFY(p);
  QCOMPARE(p->begin, QDate(year, 1, 1));
  QCOMPARE(p->end, QDate(year, 12, 31));
}

void TestPeriods::nextYearTwice() {
  const QDate today(2024, 5, 20);
  Period p = currentMonthPeriod(today);
  // Each step feeds the new period's start back in, so two 下一年 steps from May 2024 reach 2026
  // instead of stopping at 2025.
  p = *yearPeriod(QStringLiteral("下一年"), today, p.begin);
  p = *yearPeriod(QStringLiteral("下一年"), today, p.begin);
  QCOMPARE(p, (Period{QDate(2026, 1, 1), QDate(2026, 12, 31)}));
}

void TestPeriods::months_data() {
  QTest::addColumn<QString>("entry");
  QTest::addColumn<int>("year");
  QTest::addColumn<QDate>("begin");
  QTest::addColumn<QDate>("end");
  // 下半年 begins on June 1, while 上半年 ends on June 30, so the two halves both include June.
  QTest::newRow("下半年 from June 1")
      << "下半年" << 2021 << QDate(2021, 6, 1) << QDate(2021, 12, 31);
  QTest::newRow("上半年") << "上半年" << 2021 << QDate(2021, 1, 1) << QDate(2021, 6, 30);
  QTest::newRow("全年") << "全年" << 2021 << QDate(2021, 1, 1) << QDate(2021, 12, 31);
  QTest::newRow("leap February") << "2月份" << 2024 << QDate(2024, 2, 1) << QDate(2024, 2, 29);
  QTest::newRow("February") << "2月份" << 2023 << QDate(2023, 2, 1) << QDate(2023, 2, 28);
  // 1900 is not a leap year because a century year must divide by 400, so its February ends on the
  // 28th.
  QTest::newRow("February 1900") << "2月份" << 1900 << QDate(1900, 2, 1) << QDate(1900, 2, 28);
  QTest::newRow("April") << "4月份" << 2023 << QDate(2023, 4, 1) << QDate(2023, 4, 30);
  QTest::newRow("December") << "12月份" << 2023 << QDate(2023, 12, 1) << QDate(2023, 12, 31);
  QTest::newRow("January") << "1月份" << 2023 << QDate(2023, 1, 1) << QDate(2023, 1, 31);
}

void TestPeriods::months() {
  QFETCH(QString, entry);
  QFETCH(int, year);
  QFETCH(QDate, begin);
  QFETCH(QDate, end);
  const auto p = monthPeriod(entry, year);
  QVERIFY(p);
  QCOMPARE(p->begin, begin);
  QCOMPARE(p->end, end);
}

void TestPeriods::openingPeriod() {
  // currentMonthPeriod covers the whole month of the given day, including the 29th in a leap
  // February.
  QCOMPARE(currentMonthPeriod(QDate(2024, 2, 10)), (Period{QDate(2024, 2, 1), QDate(2024, 2, 29)}));
  QCOMPARE(monthEntry(3), QStringLiteral("3月份"));
  QCOMPARE(monthEntries().size(), 15);
  QCOMPARE(monthEntries().last(), QStringLiteral("下半年"));
  // yearEntries keeps exactly this order, with the two stepping entries first.
  QCOMPARE(yearEntries(), (QStringList{"上一年", "下一年", "前年", "去年", "今年"}));
}

void TestPeriods::unknownEntries() {
  // Unknown entries give an empty optional instead of a period: month 13, an empty string, and 明年,
  // which is not among the year entries.
  QVERIFY(!monthPeriod(QStringLiteral("13月份"), 2024));
  QVERIFY(!monthPeriod(QString(), 2024));
  QVERIFY(!yearPeriod(QStringLiteral("明年"), QDate(2024, 1, 1), QDate(2024, 1, 1)));
}

QTEST_MAIN(TestPeriods)
#include "tst_periods.moc"
