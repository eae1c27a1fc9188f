/*
 * Checks the shared helper routines: amounts in Chinese capitals, strict date text, the last day
 * of a month, cutting SQL before its first WHERE, splitting text at a separator, and scaled
 * integers to Money. MoneyToChinese rounds to the cent, half away from zero, before deciding the
 * sign, the digits and the range. The sign test ties that rule to Money::format so that the
 * capital and figure forms of one amount agree. Most slots are table-driven, while the sign check
 * walks through raw values.
 */
#include <QtTest>

#include "engine/common/Routines.h"

using qm::Money;

class TestRoutines : public QObject {
  Q_OBJECT
 private slots:
  void moneyToChinese_data();
  void moneyToChinese();
  void moneyToChineseSignFollowsTheRoundedAmount();
  void moneyToChineseOutOfRange_data();
  void moneyToChineseOutOfRange();
  void isDateText_data();
  void isDateText();
  void lastDayOfMonth_data();
  void lastDayOfMonth();
  void sqlBeforeWhere_data();
  void sqlBeforeWhere();
  void textBeforeAfter_data();
  void textBeforeAfter();
  void bcdToCurrency();
};

void TestRoutines::moneyToChinese_data() {
  QTest::addColumn<QString>("amount");
  QTest::addColumn<QString>("expected");
  QTest::newRow("4567.8") << "4567.8"
                          << "肆仟伍佰陆拾柒元捌角零分";
  // Every place from the highest digit down is written, zeros included with their unit, so 100
  // reads as 壹佰零拾零元零角零分; the text always ends with 角 and 分.
  QTest::newRow("100") << "100"
                       << "壹佰零拾零元零角零分";
  // A zero yuan part is written as 零元, and 负 marks a negative amount.
  QTest::newRow("-0.5") << "-0.5"
                        << "负零元伍角零分";
  QTest::newRow("0") << "0"
                     << "零元零角零分";
  QTest::newRow("0.004 rounds to zero") << "0.004"
                                        << "零元零角零分";
  // -0.004 rounds to 0.00, so no 负 is written.
  QTest::newRow("-0.004 is not negative") << "-0.004"
                                          << "零元零角零分";
  QTest::newRow("0.005 rounds up") << "0.005"
                                   << "零元零角壹分";
  QTest::newRow("-0.005 rounds away") << "-0.005"
                                      << "负零元零角壹分";
  QTest::newRow("98765432.1") << "98765432.1"
                              << "玖仟捌佰柒拾陆万伍仟肆佰叁拾贰元壹角零分";
  // 10^8 brings in 亿, and every lower place down to 分 is still spelled out.
  QTest::newRow("10^8") << "100000000"
                        << "壹亿零仟零佰零拾零万零仟零佰零拾零元零角零分";
  // 999999999999.994 rounds down to 999999999999.99, the largest amount accepted; 999999999999.995
  // rounds up to 10^12, which throws.
  QTest::newRow("largest") << "999999999999.994"
                           << "玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分";
}

void TestRoutines::moneyToChinese() {
  QFETCH(QString, amount);
  QFETCH(QString, expected);
  QCOMPARE(qm::MoneyToChinese(Money::fromText(amount)), expected);
}

// The capitals and the figures printed beside them agree on the sign: both
// decide by the amount rounded to the cent, on each side of the boundary.
void TestRoutines::moneyToChineseSignFollowsTheRoundedAmount() {
  // raw counts ten-thousandths, so -60..60 spans -0.006 to 0.006. The rounded cent first turns
  // negative at raw -50, which is -0.005.
  for (std::int64_t raw = -60; raw <= 60; ++raw) {
    const Money amount = Money::fromRaw(raw);
    const bool capitalNegative = qm::MoneyToChinese(amount).startsWith(u'负');
    const bool figureNegative = amount.format(QStringLiteral("0.00")).startsWith(u'-');
    QVERIFY2(capitalNegative == figureNegative, qPrintable(amount.toString()));
    QCOMPARE(capitalNegative, raw <= -50);
  }
}

void TestRoutines::moneyToChineseOutOfRange_data() {
  // Using Money as a data column requires it to be registered as a Qt metatype.
  QTest::addColumn<Money>("amount");
  QTest::newRow("10^12") << Money::fromText(u"1000000000000");
  QTest::newRow("rounds up to 10^12") << Money::fromText(u"999999999999.995");
  QTest::newRow("-10^12") << Money::fromText(u"-1000000000000");
  // The smallest raw value is out of range for capitals as well.
  QTest::newRow("smallest Money") << Money::fromRaw(std::numeric_limits<std::int64_t>::min());
}

void TestRoutines::moneyToChineseOutOfRange() {
  QFETCH(Money, amount);
  QVERIFY_THROWS_EXCEPTION(qm::MoneyError, qm::MoneyToChinese(amount));
}

void TestRoutines::isDateText_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("expected");
  QTest::newRow("plain") << "2024-02-29" << true;
  QTest::newRow("blanks around") << " \t2024-12-31 " << true;
  // The date must exist on the calendar, not just match the pattern.
  QTest::newRow("no such day") << "2024-02-30" << false;
  QTest::newRow("not a leap year") << "2023-02-29" << false;
  QTest::newRow("month 13") << "2024-13-01" << false;
  // Only a four-digit year and a two-digit month and day, joined by hyphens, pass; blanks are
  // allowed only around the whole text.
  QTest::newRow("single digits") << "2024-2-3" << false;
  QTest::newRow("slashes") << "2024/02/03" << false;
  QTest::newRow("two-digit year") << "24-02-03" << false;
  QTest::newRow("with time") << "2024-02-03 10:00:00" << false;
  QTest::newRow("blank inside") << "2024 -02-03" << false;
  QTest::newRow("full-width digits") << "２０２４-02-03" << false;
  QTest::newRow("empty") << "" << false;
}

void TestRoutines::isDateText() {
  QFETCH(QString, text);
  QFETCH(bool, expected);
  QCOMPARE(qm::IsDateText(text), expected);
}

void TestRoutines::lastDayOfMonth_data() {
  QTest::addColumn<QDate>("date");
  QTest::addColumn<QDate>("expected");
  // Every day of February 2024 must map to the 29th.
  for (int day = 1; day <= 29; ++day)
    QTest::addRow("2024-02-%02d", day) << QDate(2024, 2, day) << QDate(2024, 2, 29);
  QTest::newRow("2023-02") << QDate(2023, 2, 10) << QDate(2023, 2, 28);
  QTest::newRow("December first") << QDate(2023, 12, 1) << QDate(2023, 12, 31);
  QTest::newRow("December last") << QDate(2024, 12, 31) << QDate(2024, 12, 31);
  QTest::newRow("April") << QDate(2024, 4, 15) << QDate(2024, 4, 30);
  // An invalid date gives an invalid date back.
  QTest::newRow("invalid") << QDate() << QDate();
}

void TestRoutines::lastDayOfMonth() {
  QFETCH(QDate, date);
  QFETCH(QDate, expected);
  QCOMPARE(qm::LastDayOfMonth(date), expected);
}

void TestRoutines::sqlBeforeWhere_data() {
  QTest::addColumn<QString>("sql");
  QTest::addColumn<QString>("expected");
  // The result keeps the text up to the first WHERE in any case, including the space before it,
  // and upper-cases it.
  QTest::newRow("example") << "select * from BUSBILL WHERE BILLTYPE='XT'"
                           << "SELECT * FROM BUSBILL ";
  QTest::newRow("lower-case where") << "select a from t where x=1"
                                    << "SELECT A FROM T ";
  // Only the first WHERE counts, so the subquery after it is cut off as well.
  QTest::newRow("first of two") << "select a from t Where x in (select b from u where y)"
                                << "SELECT A FROM T ";
  // Without a WHERE, the text comes back exactly as given and is not upper-cased.
  QTest::newRow("no where: unchanged") << "select * from zlsp order by Code"
                                       << "select * from zlsp order by Code";
  QTest::newRow("where at start") << "WHERE x"
                                  << "";
  QTest::newRow("empty") << ""
                         << "";
}

void TestRoutines::sqlBeforeWhere() {
  QFETCH(QString, sql);
  QFETCH(QString, expected);
  QCOMPARE(qm::SqlBeforeWhere(sql), expected);
}

void TestRoutines::textBeforeAfter_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("separator");
  QTest::addColumn<QString>("before");
  QTest::addColumn<QString>("after");
  QTest::newRow("middle") << "0001|商品甲"
                          << "|"
                          << "0001"
                          << "商品甲";
  QTest::newRow("first of two") << "a,b,c"
                                << ","
                                << "a"
                                << "b,c";
  QTest::newRow("at start") << ",x"
                            << ","
                            << ""
                            << "x";
  QTest::newRow("at end") << "x,"
                          << ","
                          << "x"
                          << "";
  // When the separator is absent or empty, both sides come back empty instead of the whole text.
  QTest::newRow("absent") << "abc"
                          << "|"
                          << ""
                          << "";
  QTest::newRow("empty text") << ""
                              << "|"
                              << ""
                              << "";
  QTest::newRow("empty separator") << "abc"
                                   << ""
                                   << ""
                                   << "";
  // After the first character of the separator only.
  QTest::newRow("two-character separator") << "ab::cd"
                                           << "::"
                                           << "ab"
                                           << ":cd";
}

void TestRoutines::textBeforeAfter() {
  QFETCH(QString, text);
  QFETCH(QString, separator);
  QFETCH(QString, before);
  QFETCH(QString, after);
  QCOMPARE(qm::TextBefore(text, separator), before);
  QCOMPARE(qm::TextAfter(text, separator), after);
}

void TestRoutines::bcdToCurrency() {
  // BcdToCurrency reads value × 10^scale: 123455 at -6 is 0.123455, which rounds to 0.1235.
  QCOMPARE(qm::BcdToCurrency(12345, -2), Money::fromText(u"123.45"));
  QCOMPARE(qm::BcdToCurrency(-1234567, -4), Money::fromText(u"-123.4567"));
  QCOMPARE(qm::BcdToCurrency(123455, -6), Money::fromText(u"0.1235"));
}

QTEST_APPLESS_MAIN(TestRoutines)
#include "tst_routines.moc"
