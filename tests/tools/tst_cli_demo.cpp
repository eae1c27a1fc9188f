/*
 * Runs the CLI's demo command into temporary directories and checks the resulting account set from
 * outside, through direct SQL and through the CLI's own stock report. initTestCase fills first_
 * once, and every later slot reads that set. sameSeedSameAccountSet builds a second set in second_
 * with the same options and compares per-table checksums. aTotalOfLinesIsMet adds another set
 * beside the first. refusals runs last and relies on name_ already being filled. The helpers turn
 * every queried value into text, so every comparison is between strings.
 */
#include <QtTest>

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <map>

#include "engine/data/Introspection.h"
#include "engine/db/Database.h"
#include "support/CliProcess.h"

using namespace qm;
using qm::test::runCli;

// `quillmar-cli demo`: the demo business made through the engine, checked
// against the rules from outside: the same seed gives the same account set,
// stock is the sum of the audited bills (as the stock report shows it),
// settled amounts are the sums of the audited receipt and payment lines,
// balances are the sums of the audited money movements.
class TestCliDemo : public QObject {
  Q_OBJECT

  QTemporaryDir first_, second_;
  // Shared by both demo runs; the checksum comparison only holds while both runs get exactly these
  // options.
  const QString name_ = QStringLiteral("演示账套");
  // A fixed --today keeps the generated dates, and the bill codes built from them, independent of
  // the day the test runs.
  const QStringList options_ = {"--months", "2", "--seed", "7", "--today", "2026-03-15", "--quiet"};

  // The path must match where the CLI writes a set (<dir>/data/<name>.FDB); refusals checks the
  // same layout. The caller owns the returned connection.
  static std::unique_ptr<db::Connection> open(const QTemporaryDir& dir, const QString& name) {
    db::ConnectParams p;
    p.database = dir.path() + "/data/" + name + ".FDB";
    return db::Connection::attach(p);
  }

  // Rows of one query as texts.
  static std::vector<QStringList> rows(db::Connection& conn, const QString& sql) {
    // Each call runs in its own transaction. Every value is turned into text by valueToText, so
    // callers compare strings, not numbers.
    db::Transaction tx(conn);
    db::Statement st = tx.prepare(sql);
    st.execute();
    std::vector<QStringList> out;
    while (st.next()) {
      QStringList r;
      for (int i = 0; i < st.columnCount(); ++i) r << db::valueToText(st.value(i));
      out.push_back(r);
    }
    return out;
  }

  // Returns the first column of the first row, or a null QString when there are no rows; the COUNT
  // queries used here always give one row.
  static QString one(db::Connection& conn, const QString& sql) {
    const auto r = rows(conn, sql);
    return r.empty() ? QString() : r[0].value(0);
  }

  // One checksum per table over every row and column, in a fixed order.
  static std::map<QString, QByteArray> checksums(db::Connection& conn) {
    // std::map keeps the tables in sorted order, so both sets are walked alike. BLOB columns are
    // dropped, and ZLUSERINFO is left out entirely.
    std::map<QString, QStringList> columns;
    for (const data::ColumnInfo& c : data::describeColumns(conn))
      // Passwords are salted hashes, different in every new account set.
      if (c.type != QLatin1String("BLOB") && c.table != QLatin1String("ZLUSERINFO"))
        columns[c.table] << c.column;
    // Row order from SELECT is not fixed, so each row becomes one tab-joined line and the lines
    // are sorted before hashing. Duplicate rows stay in and still count. For rows "b\t2" and
    // "a\t1", SHA-1 is taken over "a\t1\nb\t2".
    std::map<QString, QByteArray> out;
    for (const auto& [table, cols] : columns) {
      QStringList lines;
      for (const QStringList& r : rows(conn, "SELECT " + cols.join(',') + " FROM " + table))
        lines << r.join(u'\t');
      lines.sort();
      out[table] = QCryptographicHash::hash(lines.join(u'\n').toUtf8(), QCryptographicHash::Sha1);
    }
    return out;
  }

 private slots:
  // Every other slot reads the set made here; a failure here leaves them nothing to check.
  void initTestCase() {
    QVERIFY(first_.isValid() && second_.isValid());
    const auto r = runCli(first_.path(), QStringList{"demo", name_} + options_);
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QVERIFY2(r.out.contains("商品 / goods: 300"), qPrintable(r.out));
  }

  // Two runs with the same seed and "today" give identical tables.
  void sameSeedSameAccountSet() {
    // The second run goes into second_ with the same name and options, so the two sets should
    // agree table by table.
    const auto r = runCli(second_.path(), QStringList{"demo", name_} + options_);
    QVERIFY2(r.status == 0, qPrintable(r.err));
    auto a = open(first_, name_);
    auto b = open(second_, name_);
    const auto sumsA = checksums(*a), sumsB = checksums(*b);
    // Requiring more than 20 tables keeps the loop from passing over a near-empty set. at() throws
    // if the second set lacks a table of the first.
    QVERIFY(sumsA.size() > 20);
    for (const auto& [table, sum] : sumsA)
      QVERIFY2(sumsB.at(table) == sum, qPrintable(table));
  }

  // What the demo holds: every kind of bill, drafts, believable master data.
  void everyKindOfBill_data() {
    // Each row is a COUNT query that everyKindOfBill requires to be above zero. RK and CK share
    // RKBILL and differ only by code prefix; SK and FK share SKFKBILL and differ by BILLTYPE 1 or
    // 2.
    QTest::addColumn<QString>("sql");
    QTest::newRow("XS") << "SELECT COUNT(*) FROM BUSBILL WHERE BILLTYPE = 'XS' AND ISSH";
    QTest::newRow("XT") << "SELECT COUNT(*) FROM BUSBILL WHERE BILLTYPE = 'XT' AND ISSH";
    QTest::newRow("JH") << "SELECT COUNT(*) FROM BUSBILL WHERE BILLTYPE = 'JH' AND ISSH";
    QTest::newRow("TH") << "SELECT COUNT(*) FROM BUSBILL WHERE BILLTYPE = 'TH' AND ISSH";
    QTest::newRow("RK") << "SELECT COUNT(*) FROM RKBILL WHERE BILLCODE STARTING 'RK.' AND ISSH";
    QTest::newRow("CK") << "SELECT COUNT(*) FROM RKBILL WHERE BILLCODE STARTING 'CK.' AND ISSH";
    QTest::newRow("DB") << "SELECT COUNT(*) FROM DBBILL WHERE ISSH";
    QTest::newRow("PD") << "SELECT COUNT(*) FROM PDBILL WHERE ISSH";
    QTest::newRow("SK") << "SELECT COUNT(*) FROM SKFKBILL WHERE BILLTYPE = 1 AND ISSH";
    QTest::newRow("FK") << "SELECT COUNT(*) FROM SKFKBILL WHERE BILLTYPE = 2 AND ISSH";
    QTest::newRow("SK from advance") << "SELECT COUNT(*) FROM SKFKBILL WHERE YSYF AND ISSH";
    QTest::newRow("RS") << "SELECT COUNT(*) FROM YSYFMONEY WHERE BILLTYPE = 1 AND ISSH";
    QTest::newRow("RF") << "SELECT COUNT(*) FROM YSYFMONEY WHERE BILLTYPE = 2 AND ISSH";
    QTest::newRow("SZ") << "SELECT COUNT(*) FROM SZBILL WHERE ISSH";
    QTest::newRow("YS") << "SELECT COUNT(*) FROM INITMONEY WHERE BILLTYPE = 1";
    QTest::newRow("YF") << "SELECT COUNT(*) FROM INITMONEY WHERE BILLTYPE = 2";
    QTest::newRow("draft XS") << "SELECT COUNT(*) FROM BUSBILL WHERE NOT ISSH";
    QTest::newRow("draft SZ") << "SELECT COUNT(*) FROM SZBILL WHERE NOT ISSH";
    // Unlike the rows above, this one has no ISSH condition.
    QTest::newRow("settled bills") << "SELECT COUNT(*) FROM BUSBILL WHERE ISOVER";
    QTest::newRow("open bills")
        << "SELECT COUNT(*) FROM BUSBILL WHERE ISSH AND BILLTYPE = 'XS' AND NOT ISOVER";
  }

  void everyKindOfBill() {
    QFETCH(QString, sql);
    auto conn = open(first_, name_);
    QVERIFY2(one(*conn, sql).toInt() > 0, qPrintable(sql));
  }

  void masterDataLooksReal() {
    auto conn = open(first_, name_);
    // Exact counts follow from the fixed seed and options; the goods count matches the "300" that
    // initTestCase expects in the command's output.
    QCOMPARE(one(*conn, "SELECT COUNT(*) FROM ZLSPINFO"), QString("300"));
    QCOMPARE(one(*conn, "SELECT COUNT(*) FROM ZLCUSTOM"), QString("40"));
    QCOMPARE(one(*conn, "SELECT COUNT(*) FROM ZLEMPLOYEE"), QString("6"));
    QCOMPARE(one(*conn, "SELECT COUNT(*) FROM ZLCKINFO"), QString("2"));
    QCOMPARE(one(*conn, "SELECT COUNT(*) FROM ZLBANK WHERE INITMONEY > 0"), QString("2"));
    for (const QStringList& g :
         rows(*conn, "SELECT SPCODE, SPNAME, SPSN, IMCODE, SPPINPAI, SPKG, SPDW FROM ZLSPINFO")) {
      const QString ean = g[2];
      QVERIFY2(ean.size() == 13 && ean.startsWith("69"), qPrintable(ean));
      int sum = 0;
      // EAN-13 check: digits 0 to 11 are weighted 1,3,1,3,… For 690123456789 the weighted sum is
      // 128, so the check digit is (10 − 8) % 10 = 2. The outer % 10 turns a sum ending in 0 into
      // check digit 0, not 10.
      for (int i = 0; i < 12; ++i) sum += ean[i].digitValue() * (i % 2 ? 3 : 1);
      QCOMPARE(ean[12].digitValue(), (10 - sum % 10) % 10);
      QVERIFY2(!g[3].isEmpty() && g[3] == g[3].toUpper(), qPrintable(g.join(',')));
      QVERIFY(!g[4].isEmpty() && !g[5].isEmpty() && !g[6].isEmpty());
      QVERIFY(g[1].contains(QRegularExpression("\\p{Han}")));
    }
    // A distinct count of 300 means no two goods share a barcode.
    QCOMPARE(one(*conn, "SELECT COUNT(DISTINCT SPSN) FROM ZLSPINFO"), QString("300"));
  }

  // Every stock row of the stock report is the sum of the audited bills'
  // quantities of its warehouse and goods.
  void stockIsTheSumOfTheAuditedBills() {
    auto conn = open(first_, name_);
    // Signed quantity per warehouse and goods. XS and TH lines count negative. RKBILL lines count
    // negative when the code starts with 'CK.'. Each DBBILL line counts twice, plus on INCK and
    // minus on OUTCK. PDBILL lines are added as stored.
    const QString moves = QStringLiteral(
        "SELECT CK, SP, SUM(Q) FROM ("
        " SELECT b.CKNAME CK, l.SPCODE SP, CASE WHEN b.BILLTYPE IN ('XS','TH') THEN -l.SPQTY"
        "  ELSE l.SPQTY END Q FROM BUSBILL b JOIN BUSBILL_2 l ON l.BILLCODE = b.BILLCODE"
        "  WHERE b.ISSH"
        " UNION ALL SELECT b.CKNAME, l.SPCODE, CASE WHEN b.BILLCODE STARTING 'CK.' THEN -l.SPQTY"
        "  ELSE l.SPQTY END FROM RKBILL b JOIN RKBILL_2 l ON l.BILLCODE = b.BILLCODE WHERE b.ISSH"
        " UNION ALL SELECT b.INCK, l.SPCODE, l.SPQTY FROM DBBILL b"
        "  JOIN DBBILL_2 l ON l.BILLCODE = b.BILLCODE WHERE b.ISSH"
        " UNION ALL SELECT b.OUTCK, l.SPCODE, -l.SPQTY FROM DBBILL b"
        "  JOIN DBBILL_2 l ON l.BILLCODE = b.BILLCODE WHERE b.ISSH"
        " UNION ALL SELECT b.CKNAME, l.SPCODE, l.SPQTY FROM PDBILL b"
        "  JOIN PDBILL_2 l ON l.BILLCODE = b.BILLCODE WHERE b.ISSH"
        ") GROUP BY CK, SP");
    std::map<QString, qint64> expected;
    for (const QStringList& r : rows(*conn, moves))
      expected[r[0] + '|' + r[1]] = qint64(r[2].toDouble());
    // Drops this process's connection before the CLI process opens the same set for the report.
    conn.reset();

    const auto report = runCli(first_.path(), {"report", name_, "TfrmViewStock"});
    QVERIFY2(report.status == 0, qPrintable(report.err));
    QStringList lines = report.out.split('\n', Qt::SkipEmptyParts);
    // Columns are found by their header text, so the test does not depend on the report's column
    // order.
    const QStringList titles = lines.takeFirst().split('\t');
    const int ck = titles.indexOf("仓库名称"), sp = titles.indexOf("商品编码"),
              qty = titles.indexOf("库存数量");
    QVERIFY(ck >= 0 && sp >= 0 && qty >= 0);
    int checked = 0;
    for (const QString& line : lines) {
      // The total row is skipped; every other row must match a key from the query.
      if (line.startsWith("合计")) continue;
      const QStringList f = line.split('\t');
      const QString key = f[ck] + '|' + f[sp];
      QVERIFY2(expected.count(key), qPrintable(key));
      // Commas are removed first, so a value printed as "1,234" compares as 1234.
      QCOMPARE(qint64(QString(f[qty]).remove(',').toDouble()), expected[key]);
      QVERIFY2(expected[key] >= 0, qPrintable(key));
      ++checked;
    }
    // At least 300 rows, one per goods, keeps the check from passing on a nearly empty report.
    QVERIFY(checked >= 300);
  }

  // A bill's settled amount is what the audited receipts and payments
  // settled of it (returns negative in the lines); an opening row's too.
  void settledAmountsAreTheAuditedLines() {
    auto conn = open(first_, name_);
    // Correlated on x.BILLCODE, so the same text serves both BUSBILL and INITMONEY. COALESCE makes
    // a bill with no lines count as settled 0.
    const QString settled = QStringLiteral(
        "SELECT COALESCE(SUM(l.GETEDMONEY), 0) FROM SKFKBILL_2 l JOIN SKFKBILL h"
        " ON h.BILLCODE = l.BILLCODE WHERE h.ISSH AND l.BUSBILLCODE = x.BILLCODE");
    // Lines against XT and TH bills hold negative amounts, so the sum is negated for those types
    // before it is compared with the bill's own GETEDMONEY.
    const QString bad = one(
        *conn, "SELECT COUNT(*) FROM BUSBILL x WHERE x.GETEDMONEY <> CASE WHEN x.BILLTYPE IN "
               "('XT','TH') THEN -(" + settled + ") ELSE (" + settled + ") END");
    QCOMPARE(bad, QString("0"));
    QCOMPARE(one(*conn, "SELECT COUNT(*) FROM INITMONEY x WHERE x.GETEDMONEY <> (" + settled + ")"),
             QString("0"));
    // Settled means all of it.
    QCOMPARE(one(*conn, "SELECT COUNT(*) FROM BUSBILL WHERE BILLTYPE IN ('XS','JH') AND ISSH "
                        "AND ISOVER <> (YSMONEY = GETEDMONEY)"),
             QString("0"));
    // More than 100 bills with something settled keeps the equalities above from holding only on
    // zeros.
    QVERIFY(one(*conn, "SELECT COUNT(*) FROM BUSBILL WHERE GETEDMONEY > 0").toInt() > 100);
  }

  // An account's balance moved by exactly its audited money documents; a
  // unit's advance balance by its advances and what was settled from them.
  void balancesAreTheirMovements() {
    auto conn = open(first_, name_);
    // INITMONEY is not part of the sum, so BANKMONEY holds the movements alone. SKFKBILL rows with
    // YSYF set are left out here; the unit check below counts them instead. An SZBILL row adds
    // when SZTYPE is '日常收入' and subtracts otherwise.
    const QString bad = one(
        *conn,
        "SELECT COUNT(*) FROM ZLBANK a WHERE a.BANKMONEY <> "
        "(SELECT COALESCE(SUM(BILLMONEY), 0) FROM SKFKBILL WHERE ISSH AND NOT YSYF AND "
        "  BILLTYPE = 1 AND BANKCODE = a.BANKCODE)"
        "-(SELECT COALESCE(SUM(BILLMONEY), 0) FROM SKFKBILL WHERE ISSH AND NOT YSYF AND "
        "  BILLTYPE = 2 AND BANKCODE = a.BANKCODE)"
        "+(SELECT COALESCE(SUM(BILLMONEY), 0) FROM YSYFMONEY WHERE ISSH AND BILLTYPE = 1 AND "
        "  BANKCODE = a.BANKCODE)"
        "-(SELECT COALESCE(SUM(BILLMONEY), 0) FROM YSYFMONEY WHERE ISSH AND BILLTYPE = 2 AND "
        "  BANKCODE = a.BANKCODE)"
        "+(SELECT COALESCE(SUM(CASE WHEN SZTYPE = '日常收入' THEN BILLMONEY ELSE -BILLMONEY END),"
        "  0) FROM SZBILL WHERE ISSH AND BANKCODE = a.BANKCODE)");
    QCOMPARE(bad, QString("0"));
    // Per unit: YSMONEY must equal BILLTYPE 1 YSYFMONEY rows minus BILLTYPE 1 SKFKBILL rows with
    // YSYF set; YFMONEY is checked the same way with BILLTYPE 2.
    const QString badUnits = one(
        *conn,
        "SELECT COUNT(*) FROM ZLCUSTOM u WHERE u.YSMONEY <> "
        "(SELECT COALESCE(SUM(BILLMONEY), 0) FROM YSYFMONEY WHERE ISSH AND BILLTYPE = 1 AND "
        "  CUSCODE = u.CUSCODE)"
        "-(SELECT COALESCE(SUM(BILLMONEY), 0) FROM SKFKBILL WHERE ISSH AND YSYF AND BILLTYPE = 1 "
        "  AND CUSCODE = u.CUSCODE) OR u.YFMONEY <> "
        "(SELECT COALESCE(SUM(BILLMONEY), 0) FROM YSYFMONEY WHERE ISSH AND BILLTYPE = 2 AND "
        "  CUSCODE = u.CUSCODE)"
        "-(SELECT COALESCE(SUM(BILLMONEY), 0) FROM SKFKBILL WHERE ISSH AND YSYF AND BILLTYPE = 2 "
        "  AND CUSCODE = u.CUSCODE)");
    QCOMPARE(badUnits, QString("0"));
    // The receipt lines add up to their bill.
    QCOMPARE(one(*conn, "SELECT COUNT(*) FROM SKFKBILL h WHERE h.BILLMONEY <> (SELECT "
                        "SUM(GETEDMONEY) FROM SKFKBILL_2 WHERE BILLCODE = h.BILLCODE)"),
             QString("0"));
    // Bills carry the codes of their own day.
    QCOMPARE(one(*conn, "SELECT COUNT(*) FROM BUSBILL WHERE SUBSTRING(BILLCODE FROM 4 FOR 8) <> "
                        "REPLACE(CAST(DDATE AS VARCHAR(10)), '-', '')"),
             QString("0"));
  }

  // --lines N: the account set holds about N bill lines, also when the
  // business is run far above its own pace (stock running out, restocking
  // with longer bills).
  void aTotalOfLinesIsMet() {
    // A separate set in the same directory, so it does not disturb the checksum comparison, which
    // only reads first_ and second_.
    const QString name = QStringLiteral("规模");
    const auto r = runCli(first_.path(), {"demo", name, "--months", "1", "--lines", "6000",
                                          "--seed", "3", "--today", "2026-03-15", "--quiet"});
    QVERIFY2(r.status == 0, qPrintable(r.err));
    auto conn = open(first_, name);
    // RDB$DATABASE has exactly one row, so this SELECT returns the four counts added into a single
    // value.
    const qint64 lines =
        one(*conn, "SELECT (SELECT COUNT(*) FROM BUSBILL_2) + (SELECT COUNT(*) FROM RKBILL_2) + "
                   "(SELECT COUNT(*) FROM DBBILL_2) + (SELECT COUNT(*) FROM PDBILL_2) "
                   "FROM RDB$DATABASE")
            .toLongLong();
    // A tolerance of ±3% around 6000 gives 5820 to 6180.
    QVERIFY2(lines >= 5820 && lines <= 6180, qPrintable(QString::number(lines)));
  }

  // Only an empty account set is filled; faulty options are refused.
  void refusals_data() {
    // Exit status 1 is for a refused set (already filled, or a bad name), 2 for a bad option. An
    // empty message matches any stderr, so the "name" row checks only the status.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    // name_ was filled by initTestCase, so this row hits the non-empty rule.
    QTest::newRow("not empty") << QStringList{"demo", "演示账套"} << 1 << "只能填入空账套";
    QTest::newRow("months") << QStringList{"demo", "乙", "--months", "61"} << 2 << "--months";
    QTest::newRow("lines") << QStringList{"demo", "乙", "--lines", "x"} << 2 << "--lines";
    QTest::newRow("date") << QStringList{"demo", "乙", "--today", "2026-13-01"} << 2 << "yyyy-MM-dd";
    QTest::newRow("name") << QStringList{"demo", "../乙"} << 1 << "";
  }

  void refusals() {
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, message);
    const auto r = runCli(first_.path(), args);
    QCOMPARE(r.status, status);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    // None of the refused runs may leave a 乙 set behind.
    QVERIFY(!QFileInfo::exists(first_.filePath("data/乙.FDB")));
  }
};

// A main with a QCoreApplication and no GUI. The .moc include is needed because the Q_OBJECT class
// lives in this .cpp.
QTEST_GUILESS_MAIN(TestCliDemo)
#include "tst_cli_demo.moc"
