/*
 * Checks qm::Money, a signed amount with four decimals, through table-driven Qt tests in which
 * each *_data slot lists rows and its partner fetches them by column name. Parsing is checked both
 * through Money::parse, which gives an empty optional on bad text, and through Money::fromText,
 * which throws MoneyError on the same text. Formatting, the four operators, overflow and
 * conversion to and from scaled integers follow. Every row that rounds does so half away from
 * zero.
 */
#include <QtTest>

#include "engine/common/Money.h"

using qm::Money;
using qm::MoneyError;

class TestMoney : public QObject {
  Q_OBJECT
 private slots:
  void parse_data();
  void parse();
  void format_data();
  void format();
  void arithmetic_data();
  void arithmetic();
  void overflowIsAnError();
  void scaledConversions_data();
  void scaledConversions();
};

void TestMoney::parse_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("ok");
  QTest::addColumn<QString>("canonical");
  QTest::newRow("integer") << "12" << true << "12";
  QTest::newRow("decimals") << "1234.5" << true << "1234.5";
  // The largest row has fourteen integer digits and four decimals. The "too large" row below is
  // one past the limit: a 64-bit count of ten-thousandths ends at 922337203685477.5807, so
  // 922337203685478 cannot be held.
  QTest::newRow("largest") << "99999999999999.9999" << true << "99999999999999.9999";
  QTest::newRow("smallest negative step") << "-0.0001" << true << "-0.0001";
  QTest::newRow("leading point") << ".5" << true << "0.5";
  // Surrounding blanks are trimmed and a plus sign is accepted. toString drops trailing zeros, so
  // 7.00 prints as 7.
  QTest::newRow("plus sign and blanks") << "  +7.00 " << true << "7";
  QTest::newRow("thousands") << "1,234,567.891" << true << "1234567.891";
  // Thousands separators and a leading currency sign are skipped, but a comma at the very start is
  // refused (the misplaced comma row).
  QTest::newRow("currency sign") << "￥1,234.00" << true << "1234";
  QTest::newRow("fifth decimal rounds up") << "0.00005" << true << "0.0001";
  QTest::newRow("fifth decimal rounds away from zero") << "-2.34565" << true << "-2.3457";
  QTest::newRow("fifth decimal below half") << "2.34564999" << true << "2.3456";
  // Negative zero parses, and prints as plain 0 with no sign.
  QTest::newRow("negative zero") << "-0" << true << "0";
  QTest::newRow("empty") << "" << false << "";
  QTest::newRow("blank") << "   " << false << "";
  QTest::newRow("letters") << "12a" << false << "";
  QTest::newRow("two points") << "1.2.3" << false << "";
  QTest::newRow("sign only") << "-" << false << "";
  QTest::newRow("misplaced comma") << ",12" << false << "";
  // Only ASCII digits count as digits, so full-width digits are refused.
  QTest::newRow("full-width digits") << "１２" << false << "";
  QTest::newRow("too large") << "922337203685478" << false << "";
}

void TestMoney::parse() {
  QFETCH(QString, text);
  QFETCH(bool, ok);
  QFETCH(QString, canonical);
  // parse reports failure as an empty optional and fromText as a MoneyError, so the else branch
  // checks that both agree on each failing row.
  auto m = Money::parse(text);
  QCOMPARE(m.has_value(), ok);
  if (ok) {
    QCOMPARE(m->toString(), canonical);
    QCOMPARE(Money::parse(m->toString()), m);  // text round trip is exact
  } else {
    QVERIFY_THROWS_EXCEPTION(MoneyError, Money::fromText(text));
  }
}

void TestMoney::format_data() {
  QTest::addColumn<QString>("value");
  QTest::addColumn<QString>("pattern");
  QTest::addColumn<QString>("shown");
  // In a pattern, each 0 after the point is a fixed decimal and each # an optional one, a point
  // followed by no digits means no decimals, and #,## groups by thousands.
  QTest::newRow("two decimals") << "1234.5" << "0.00" << "1234.50";
  QTest::newRow("two decimals rounds half up") << "2.345" << "0.00" << "2.35";
  QTest::newRow("two decimals rounds half away") << "-2.345" << "0.00" << "-2.35";
  // "0." rounds to a whole number, so 12.5 becomes 13 and -12.5 becomes -13.
  QTest::newRow("quantity format") << "12.5" << "0." << "13";
  QTest::newRow("quantity format negative") << "-12.5" << "0." << "-13";
  QTest::newRow("plain integer") << "7.4999" << "0" << "7";
  QTest::newRow("thousands") << "1234567.891" << "#,##0.00" << "1,234,567.89";
  QTest::newRow("thousands negative") << "-1234567.891" << "#,##0.00" << "-1,234,567.89";
  QTest::newRow("thousands small") << "0.5" << "#,##0.00" << "0.50";
  QTest::newRow("optional decimals") << "12.3" << "#,##0.####" << "12.3";
  QTest::newRow("optional decimals all") << "12.3456" << "0.00##" << "12.3456";
  QTest::newRow("optional decimals none") << "12" << "0.00##" << "12.00";
  QTest::newRow("currency literal") << "1234" << "￥#,##0.00" << "￥1,234.00";
  // Sections split by ; give the positive, negative and zero layouts. The negative section carries
  // no minus of its own, so -5 shows as (5.00).
  QTest::newRow("negative section") << "-5" << "0.00;(0.00)" << "(5.00)";
  QTest::newRow("zero section") << "0" << "0.00;-0.00;\"—\"" << "—";
  // The sign follows the rounded value: -0.001 rounds to 0.00, so no minus is shown.
  QTest::newRow("no minus on rounded zero") << "-0.001" << "0.00" << "0.00";
  QTest::newRow("largest") << "99999999999999.9999" << "0.0000" << "99999999999999.9999";
  // Rounding to two decimals carries into a fifteenth integer digit, so 99999999999999.9999 shows
  // as 100,000,000,000,000.00.
  QTest::newRow("largest grouped") << "99999999999999.9999" << "#,##0.00"
                                   << "100,000,000,000,000.00";
}

void TestMoney::format() {
  QFETCH(QString, value);
  QFETCH(QString, pattern);
  QFETCH(QString, shown);
  // fromText throws on bad text, so every value row here must hold valid text.
  QCOMPARE(Money::fromText(value).format(pattern), shown);
}

void TestMoney::arithmetic_data() {
  QTest::addColumn<QString>("a");
  QTest::addColumn<QString>("op");
  QTest::addColumn<QString>("b");
  QTest::addColumn<QString>("result");
  QTest::newRow("sum") << "0.1" << "+" << "0.2" << "0.3";
  QTest::newRow("difference") << "1" << "-" << "1.0001" << "-0.0001";
  QTest::newRow("product exact") << "12.5" << "*" << "3" << "37.5";
  // 0.0005 × 0.5 is 0.00025, exactly half a ten-thousandth, which rounds away from zero to 0.0003
  // (and to -0.0003 in the negative row).
  QTest::newRow("product rounds half away") << "0.0005" << "*" << "0.5" << "0.0003";
  QTest::newRow("product rounds half away neg") << "-0.0005" << "*" << "0.5" << "-0.0003";
  QTest::newRow("price times quantity") << "3.3333" << "*" << "3" << "9.9999";
  QTest::newRow("discounted price") << "19.99" << "*" << "0.85" << "16.9915";
  QTest::newRow("quotient rounds") << "10" << "/" << "3" << "3.3333";
  QTest::newRow("quotient rounds up") << "20" << "/" << "3" << "6.6667";
  QTest::newRow("quotient negative") << "-20" << "/" << "3" << "-6.6667";
  // 1000.5 / 7 is 142.928571..., which rounds at the fourth decimal to 142.9286.
  QTest::newRow("moving average") << "1000.5" << "/" << "7" << "142.9286";
  QTest::newRow("big product") << "99999999999.9999" << "*" << "9" << "899999999999.9991";
}

void TestMoney::arithmetic() {
  QFETCH(QString, a);
  QFETCH(QString, op);
  QFETCH(QString, b);
  QFETCH(QString, result);
  // r is default-constructed, then assigned by the operator that op names; any op other than +, -
  // or * divides.
  Money x = Money::fromText(a), y = Money::fromText(b), r;
  if (op == "+") r = x + y;
  else if (op == "-") r = x - y;
  else if (op == "*") r = x * y;
  else r = x / y;
  QCOMPARE(r.toString(), result);
}

void TestMoney::overflowIsAnError() {
  // 9×10^14 is 9×10^18 ten-thousandths, just under the 64-bit limit of about 9.22×10^18. Doubling
  // it, subtracting it from its negative, or dividing it by 0.5 must therefore overflow.
  const Money big = Money::fromText("900000000000000");
  QVERIFY_THROWS_EXCEPTION(MoneyError, big + big);
  QVERIFY_THROWS_EXCEPTION(MoneyError, -big - big);
  QVERIFY_THROWS_EXCEPTION(MoneyError, big * Money::fromInt(2));
  QVERIFY_THROWS_EXCEPTION(MoneyError, big / Money::fromText("0.5"));
  // Dividing by a default-constructed Money throws as well.
  QVERIFY_THROWS_EXCEPTION(MoneyError, Money::fromInt(1) / Money());
  // fromInt checks its range: 10^15 would need 10^19 ten-thousandths, which is past the limit.
  QVERIFY_THROWS_EXCEPTION(MoneyError, Money::fromInt(1000000000000000));
  // INT64_MIN has no positive counterpart in 64 bits, so taking its abs throws.
  QVERIFY_THROWS_EXCEPTION(MoneyError, Money::fromRaw(INT64_MIN).abs());
  // Intermediate products beyond 64 bits are fine when the result fits.
  QCOMPARE((big * Money::fromText("0.0001")).toString(), QString("90000000000"));
}

void TestMoney::scaledConversions_data() {
  QTest::addColumn<qint64>("value");
  QTest::addColumn<int>("scale");
  QTest::addColumn<QString>("money");
  // fromScaled(value, scale) reads value × 10^scale: -1 at -4 is -0.0001, and 12345 at -2 is
  // 123.45.
  QTest::newRow("numeric 18,4") << qint64(-1) << -4 << "-0.0001";
  QTest::newRow("numeric 18,2") << qint64(12345) << -2 << "123.45";
  QTest::newRow("integer") << qint64(42) << 0 << "42";
  // 123456785 × 10^-8 is 1.23456785. Its fifth decimal is 5, so it rounds away from zero to
  // 1.2346.
  QTest::newRow("product scale 8 rounds") << qint64(123456785) << -8 << "1.2346";
  QTest::newRow("product scale 8 negative") << qint64(-123456785) << -8 << "-1.2346";
  QTest::newRow("product scale 8 below half") << qint64(123454999) << -8 << "1.2345";
}

void TestMoney::scaledConversions() {
  QFETCH(qint64, value);
  QFETCH(int, scale);
  QFETCH(QString, money);
  Money m = Money::fromScaled(value, scale);
  QCOMPARE(m.toString(), money);
  // The round trip is exact only when the scale keeps at most four decimals; at -8, the digits
  // lost to rounding cannot come back.
  if (scale >= -4) QCOMPARE(m.toScaled(scale), value);
  // toScaled rounds too: 1.23456 is held as 1.2346 and gives 123 at two decimals, while -1.235
  // gives -124 by rounding away from zero.
  QCOMPARE(Money::fromText("1.23456").toScaled(-2), qint64(123));
  QCOMPARE(Money::fromText("-1.235").toScaled(-2), qint64(-124));
}

QTEST_APPLESS_MAIN(TestMoney)
#include "tst_money.moc"
