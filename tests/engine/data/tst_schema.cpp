// The structure of a new account set and of the catalogues, read back from
// Firebird's system tables and compared with the table layouts of the system
// written out by hand below.

#include <QtTest>
#include <map>

#include "engine/data/DatabaseFiles.h"
#include "engine/data/Schema.h"
#include "engine/db/Database.h"
#include "support/TestAccountSet.h"

using namespace qm;

namespace {

// One table per line: "TABLE: COLUMN type, …" in column order. Types: Tn
// text of n characters (stamps too), M money, I integer, B boolean, D date,
// L blob, ID generated identity; "!" = NOT NULL. Ranges "FIELD2..5" and
// "FIELD1_2..5_2" stand for the spare columns.
//
// Where the account set differs from the plain column list of the system the
// line says why (Firebird's limits, hashed passwords).
const char* const kAccountSet = R"(
ZLSPINFO: SPCODE T1000!, SPNAME T1000, SPPINPAI T1000, SPCOLOR T1000, SPKG T1000, SPSN T1000, CLASSID I, SPDW T1000, SPINPRICE M, SPOUTPRICE M, SPNOTE T1000, INPUTDATE T1000, LASTDATE T1000, OPERMAN T1000, SPSTATE B, SPLOW M, SPHI M, IMCODE T1000, SPFIELD1..5 T200
# the goods chooser's search rows, kept by triggers on ZLSPINFO
ZLSPSEARCH: SPCODE T1000!, WORDS T400, IMWORDS T100, SPSTATE B, COMPLETE B
# stamps 50: the 64 KB record limit with 4-byte characters
ZLCUSTOM: CUSCODE T1000!, CUSNAME T1000, CUSADDR T1000, CUSPHONE T1000, CUSEMAIL T1000, CUSURL T1000, CUSFAX T1000, CUSNOTE T1000, CUSBANK T1000, CUSACCNO T1000, CUSTAXNO T1000, CUSSTATE B, INPUTDATE T50, LASTDATE T50, OPERMAN T1000, YSMONEY M, YFMONEY M, CLASSID I, CUSMAN T1000, IMCODE T1000, CUSFIELD1..5 T200
ZLEMPLOYEE: EMPCODE T1000, EMPNAME T1000, EMPSEX T1000, EMPPHONE T1000, EMPADDR T1000, EMPINDATE D, EMPNOTE T1000, EMPSTATE B, OPERMAN T1000, CLASSID I, IMCODE T1000, INPUTDATE T1000, LASTDATE T1000
ZLSPCLASS: ID ID!, PARENTID I, CLASSNAME T200
ZLCUSTOMCLASS: ID ID!, PARENTID I, CLASSNAME T200
ZLEMPLOYEECLASS: ID ID!, PARENTID I, CLASSNAME T200
ZLCKINFO: CKNAME T500!, ADDR T500, CKMAN T500, CKPHONE T500, CKSTATE B, CKNOTE T500, INPUTDATE T500, LASTDATE T500, OPERMAN T500
ZLBANK: BANKCODE T500!, BANKNAME T500, BANKSTATE B, INITMONEY M, BANKMONEY M, BANKNOTE T500, OPERMAN T500, INPUTDATE T200, LASTDATE T200
ZLTYPE: ID ID!, TYPENAME T1000, TYPE I
ZLCOMPANY: COMPANYNAME T500, COMPANYADDR T500, COMPANYPHONE T500, COMPANYFAX T500, COMPANYMAN T500, COMPANYEMAIL T500, COMPANYURL T500, COMPANYNOTE T500, COMPANYYB T500
# CKNAME 200: the key (CKNAME, SPCODE) must fit 4 KB; bills carry warehouses as text 200
STOCKINFO: CKNAME T200!, SPCODE T500!, SPNAME T500, SPKG T500, SPDW T500, SPSN T500, SPPINPAI T500, SPCOLOR T500, SPQTY M, SPPRICE M
# BILLCODE and BILLTYPE 50, stamps 50: the 64 KB record limit
BUSBILL: BILLCODE T50!, DDATE D, BILLMAN T1000, CUSCODE T1000, CUSNAME T1000, CUSADDR T1000, CUSPHONE T1000, CUSMAN T1000, DBILLCODE T1000, BILLMONEY M, BILLQTY M, YSMONEY M, GETEDMONEY M, BILLNOTE T1000, ISSH B, ISPRINT B, OPERMAN T1000, INPUTDATE T50, LASTDATE T50, FPCODE T1000, SHMAN T1000, MONEYTYPE T1000, SHTYPE T1000, WLMONEY M, BILLTYPE T50, ISOVER B, MYBILLCODE T1000, CARNO T1000, CKNAME T200, FIELD2..5 T200, YHMONEY M
BUSBILL_2: BILLCODE T50!, SPCODE T1000, SPNAME T1000, SPKG T1000, SPDW T1000, SPPINPAI T1000, SPCOLOR T1000, SPSN T1000, SPPRICE M, SPQTY M, JK M, JKPRICE M, SPMONEY M, SH I!, SPNOTE T1000, SPINPRICE M, SPINMONEY M, FIELD1_2..5_2 T200
RKBILL: BILLCODE T50!, DDATE D, BILLMAN T200, CUSCODE T200, CUSNAME T200, CUSPHONE T200, CUSADDR T200, CUSMAN T200, INOUTTYPE T200, BILLMONEY M, BILLQTY M, BILLNOTE T500, ISSH B, ISPRINT B, OPERMAN T200, SHMAN T200, INPUTDATE T200, LASTDATE T200, BILLTYPE T50, MYBILLCODE T200, CKNAME T200, FIELD2..5 T200
RKBILL_2: BILLCODE T50!, SPCODE T1000, SPNAME T1000, SPKG T1000, SPDW T1000, SPPINPAI T1000, SPCOLOR T1000, SPSN T1000, SPPRICE M, SPQTY M, SPMONEY M, SH I!, SPNOTE T1000, FIELD1_2..5_2 T200
DBBILL: BILLCODE T50!, DDATE D, BILLMAN T200, BILLNOTE T500, ISSH B, ISPRINT B, OPERMAN T200, INPUTDATE T200, LASTDATE T200, SHMAN T200, MYBILLCODE T200, OUTCK T200, INCK T200, BILLMONEY M, BILLQTY M, FIELD2..5 T200
DBBILL_2: BILLCODE T50!, SPCODE T1000, SPNAME T1000, SPKG T1000, SPDW T1000, SPPINPAI T1000, SPCOLOR T1000, SPSN T1000, SPPRICE M, SPQTY M, SPMONEY M, SH I!, SPNOTE T1000, FIELD1_2..5_2 T200
PDBILL: BILLCODE T50!, DDATE D, BILLMAN T200, BILLNOTE T500, ISSH B, ISPRINT B, OPERMAN T200, INPUTDATE T200, LASTDATE T200, SHMAN T200, MYBILLCODE T200, CKNAME T200, FIELD2..5 T200
PDBILL_2: BILLCODE T50!, SPCODE T1000, SPNAME T1000, SPKG T1000, SPDW T1000, SPPINPAI T1000, SPCOLOR T1000, SPSN T1000, SPSYSQTY M, SPPDQTY M, SPQTY M, SH I!, SPNOTE T1000, FIELD1_2..5_2 T200
SKFKBILL: BILLCODE T500!, DDATE D, BILLMAN T500, CUSCODE T500, CUSNAME T500, BILLNOTE T500, BILLMONEY M, OPERMAN T500, ISSH B, SHMAN T500, INPUTDATE T500, LASTDATE T500, BANKCODE T500, BANKNAME T500, YSYF B, BILLTYPE I, MYBILLCODE T500
SKFKBILL_2: BILLCODE T500!, SH I!, BUSBILLCODE T1000, BILLTYPE T500, GETEDMONEY M, GETNOTE T500
INITMONEY: BILLCODE T500!, BILLTYPE I!, DDATE D, BILLMAN T500, CUSCODE T500, CUSNAME T500, INPUTDATE T500, LASTDATE T500, BILLMONEY M, GETEDMONEY M, OPERMAN T500, BILLNOTE T500
YSYFMONEY: BILLCODE T500!, DDATE D, BILLMAN T500, CUSCODE T500, CUSNAME T500, BILLTYPE I, BILLMONEY M, BANKCODE T500, BANKNAME T500, BILLNOTE T500, ISSH B, SHMAN T500, OPERMAN T500, INPUTDATE T500, LASTDATE T500
SZBILL: BILLCODE T500!, DDATE D, BILLMAN T500, SZTYPE T500, FEETYPE T500, BANKCODE T500, BANKNAME T500, BILLMONEY M, ISSH B, SHMAN T500, OPERMAN T500, INPUTDATE T500, LASTDATE T500, BILLNOTE T500
# USERPASSWORD 200: holds the salted hash
ZLUSERINFO: USERNAME T1000!, USERPASSWORD T200, USERNOTE T1000, USESTATE I, USERWENTI T1000, USERDAAN T1000, USERCODE T200!
ZLFUNMODULE: MAINKEY I!, UPKEY I, MODULEENNAME T200, MODULECHNAME T500, IFFORM I, CANPOP I
ZLUSERMODULE: USERCODE T200, MAINKEY I, UPKEY I, MODULEENNAME T200, MODULECHNAME T500, IFFORM I, CANPOP I
SYSFIELDINFO: FTABLENAME T200, FFIELDNAME T200, SHOWNAME T500, FLAG T200
REPORTS: REPORTNAME T500!, ISVISIBLE B, REPORTOBJ L, ORDERNO I, TYPE I
# the sums of the audited bills the grouped reports read, kept by the audits
QMSUMKEY: KEYID ID!, KEYKIND I!, TEXT1 T1000, TEXT2 T1000
QMSUMDAY: PERIOD D!, MOVE T2!, CKID I!, UNITID I!, MANID I!, GOODSID I!, SPQTY M, SPMONEY M, LINES I!
QMSUMMONTH: PERIOD D!, MOVE T2!, CKID I!, UNITID I!, MANID I!, GOODSID I!, SPQTY M, SPMONEY M, LINES I!
QMSUMBILL: PERIOD D!, UNITID I!, MANID I!, BILLMONEY M, BILLQTY M, YHMONEY M, YSMONEY M, GETEDMONEY M, BILLS I!
QMSUMSTATE: ID I!, VERSION I, KEYS I
TABLE_EX2: FIELD01 ID!, FIELD02 T500, FIELD03 T500, FIELD04 T500, FIELD05 T500, FIELD06 T500, FIELD07 T500, FIELD08 T500, FIELD09 T500, FIELD10 T500
)";

// The local catalogue holds one table of registered sets.
const char* const kCatalogue = R"(
MUTILDBTABLE: ID ID!, DBNAME T1000, DBPWD T1000, DBDATE D, DBNOTE T1000
)";

// The hosted catalogue adds UID to MUTILDBTABLE and a ZLCUSTOM table of only IID and UKEY, whose
// key on IID catalogueColumns checks.
const char* const kHostedCatalogue = R"(
MUTILDBTABLE: ID ID!, DBNAME T1000, DBPWD T1000, DBDATE D, DBNOTE T1000, UID I
ZLCUSTOM: IID I!, UKEY T1000
)";

// Primary keys (P) and unique constraints (U): "TABLE P COL,COL".
const char* const kAccountSetKeys = R"(
ZLSPINFO P SPCODE
ZLSPSEARCH P SPCODE
ZLCUSTOM P CUSCODE
ZLEMPLOYEE U EMPCODE
ZLSPCLASS P ID
ZLCUSTOMCLASS P ID
ZLEMPLOYEECLASS P ID
ZLCKINFO P CKNAME
ZLBANK P BANKCODE
ZLTYPE P ID
STOCKINFO P CKNAME,SPCODE
BUSBILL P BILLCODE
BUSBILL_2 P BILLCODE,SH
RKBILL P BILLCODE
RKBILL_2 P BILLCODE,SH
DBBILL P BILLCODE
DBBILL_2 P BILLCODE,SH
PDBILL P BILLCODE
PDBILL_2 P BILLCODE,SH
SKFKBILL P BILLCODE
SKFKBILL_2 P BILLCODE,SH
INITMONEY P BILLCODE
YSYFMONEY P BILLCODE
SZBILL P BILLCODE
ZLUSERINFO P USERCODE
ZLFUNMODULE P MAINKEY
ZLUSERMODULE U USERCODE,MAINKEY
REPORTS P REPORTNAME
QMSUMKEY P KEYID
QMSUMDAY P PERIOD,MOVE,CKID,UNITID,MANID,GOODSID
QMSUMMONTH P PERIOD,MOVE,CKID,UNITID,MANID,GOODSID
QMSUMBILL P PERIOD,UNITID,MANID
QMSUMSTATE P ID
TABLE_EX2 P FIELD01
)";

// Indexes the lists and reports search by (any index whose columns start so).
const char* const kAccountSetIndexes = R"(
ZLSPINFO CLASSID
ZLCUSTOM CLASSID
ZLEMPLOYEE CLASSID
ZLTYPE TYPE
STOCKINFO SPCODE
BUSBILL DDATE
BUSBILL CUSCODE
BUSBILL BILLTYPE,DDATE
BUSBILL_2 SPCODE
RKBILL DDATE
RKBILL CUSCODE
RKBILL BILLTYPE,DDATE
RKBILL_2 SPCODE
DBBILL DDATE
DBBILL_2 SPCODE
PDBILL DDATE
PDBILL_2 SPCODE
SKFKBILL DDATE
SKFKBILL CUSCODE
SKFKBILL BILLTYPE,DDATE
SKFKBILL_2 BUSBILLCODE
INITMONEY CUSCODE
INITMONEY BILLTYPE,DDATE
YSYFMONEY CUSCODE
YSYFMONEY BILLTYPE,DDATE
SZBILL DDATE
ZLUSERINFO USERNAME
ZLUSERMODULE USERCODE
QMSUMKEY TEXT1
QMSUMDAY PERIOD
QMSUMMONTH PERIOD
QMSUMBILL PERIOD
)";

// One column's type in the notation of the layout texts plus its NOT NULL flag; two columns are
// equal only when both agree.
struct ColumnInfo {
  QString type;  // as written in the tables above
  bool notNull = false;
  bool operator==(const ColumnInfo& o) const { return type == o.type && notNull == o.notNull; }
};
using Layout = std::map<QString, std::vector<std::pair<QString, ColumnInfo>>>;

// Turns a layout text into table → ordered columns. Blank lines and lines starting with # are
// skipped; the part before the colon names the table and the rest is split at commas into "NAME
// TYPE" items, where a trailing ! sets notNull and is cut from the type. A second line for the
// same table appends to its columns.
Layout parseLayout(const char* text) {
  Layout layout;
  for (QString line : QString::fromUtf8(text).split(u'\n')) {
    line = line.trimmed();
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    const int colon = line.indexOf(u':');
    auto& cols = layout[line.left(colon)];
    for (const QString& item : line.mid(colon + 1).split(u',')) {
      // An item without a type gets an empty type, as value(1) returns an empty string when there
      // is only one part.
      const QStringList parts = item.trimmed().split(u' ');
      QString type = parts.value(1);
      ColumnInfo info;
      info.notNull = type.endsWith(u'!');
      if (info.notNull) type.chop(1);
      info.type = type;
      const QString name = parts.value(0);
      const int dots = name.indexOf(QStringLiteral(".."));
      if (dots < 0) {
        cols.push_back({name, info});
        continue;
      }
      // FIELD2..5 or FIELD1_2..5_2: the digit before the dots counts up.
      QString head = name.left(dots);
      const QString tail = name.mid(dots + 2);
      QString suffix;
      const int underscore = head.indexOf(u'_');
      if (underscore >= 0) {
        suffix = head.mid(underscore);
        head.truncate(underscore);
      }
      // Worked example "FIELD1_2..5_2": head "FIELD1_2", tail "5_2"; the underscore moves "_2"
      // into suffix and leaves "FIELD1"; one trailing digit gives prefix "FIELD" and first 1; tail
      // without the suffix gives last 5; the loop adds FIELD1_2 to FIELD5_2. "SPFIELD1..5" has no
      // underscore and gives SPFIELD1 to SPFIELD5.
      int digits = 0;
      while (digits < head.size() && head.at(head.size() - 1 - digits).isDigit()) ++digits;
      const QString prefix = head.left(head.size() - digits);
      const int first = head.right(digits).toInt();
      const int last = tail.left(tail.size() - suffix.size()).toInt();
      for (int i = first; i <= last; ++i)
        cols.push_back({prefix + QString::number(i) + suffix, info});
    }
  }
  return layout;
}

// What the database says about its user tables, in the notation above.
Layout readLayout(db::Connection& conn) {
  // Reads every column of the non-system tables, ordered by table name and field position, and
  // writes each type in the notation of parseLayout so both layouts compare as text. TRIM drops
  // the blank padding of the system-table names; NOT NULL comes from the column, else from its
  // domain, else false.
  Layout layout;
  db::Transaction tx(conn);
  db::Statement st = tx.prepare(QStringLiteral(
      "SELECT TRIM(rf.RDB$RELATION_NAME), TRIM(rf.RDB$FIELD_NAME), f.RDB$FIELD_TYPE, "
      "f.RDB$FIELD_SUB_TYPE, f.RDB$FIELD_PRECISION, f.RDB$FIELD_SCALE, "
      "f.RDB$CHARACTER_LENGTH, f.RDB$CHARACTER_SET_ID, "
      "COALESCE(rf.RDB$NULL_FLAG, f.RDB$NULL_FLAG, 0), rf.RDB$IDENTITY_TYPE "
      "FROM RDB$RELATION_FIELDS rf "
      "JOIN RDB$RELATIONS r ON r.RDB$RELATION_NAME = rf.RDB$RELATION_NAME "
      "JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
      "WHERE COALESCE(r.RDB$SYSTEM_FLAG, 0) = 0 "
      "ORDER BY rf.RDB$RELATION_NAME, rf.RDB$FIELD_POSITION"));
  st.execute();
  while (st.next()) {
    // The length read is RDB$CHARACTER_LENGTH, in characters, the unit of the Tn widths.
    const std::int64_t type = st.integer(2);
    QString t;
    if (type == 37 && st.integer(7) == 4)  // VARCHAR in UTF8
      t = QStringLiteral("T%1").arg(st.integer(6));
    else if (type == 16 && st.integer(3) == 1 && st.integer(4) == 18 && st.integer(5) == -4)
      t = QStringLiteral("M");  // NUMERIC(18,4)
    else if (type == 8 && st.integer(5) == 0)
      t = st.isNull(9) ? QStringLiteral("I") : QStringLiteral("ID");
    else if (type == 23)
      t = QStringLiteral("B");
    else if (type == 12)
      t = QStringLiteral("D");
    else if (type == 261 && st.integer(3) == 0)
      t = QStringLiteral("L");
    else
      t = QStringLiteral("?type%1/%2/%3/%4/cs%5")
              .arg(type)
              .arg(st.integer(3))
              .arg(st.integer(4))
              .arg(st.integer(5))
              .arg(st.integer(7));
    // Columns append to their table in field-position order, the order the layout texts list them.
    layout[st.text(0)].push_back({st.text(1), ColumnInfo{t, st.integer(8) != 0}});
  }
  return layout;
}

// Writes columns back in the notation, e.g. "SPCODE T1000!, SPNAME T1000", so a difference shows
// as two readable lines.
QString describe(const std::vector<std::pair<QString, ColumnInfo>>& cols) {
  QStringList out;
  for (const auto& [name, info] : cols)
    out << name + u' ' + info.type + (info.notNull ? QStringLiteral("!") : QString());
  return out.join(QStringLiteral(", "));
}

// Table names come out of both maps sorted, so the lists compare directly, and a difference
// returns before at() could miss a table. Each table's columns are then compared in order, and the
// first table that differs fails with its got and want lines.
void compareLayouts(const Layout& actual, const Layout& expected) {
  QStringList actualTables, expectedTables;
  for (const auto& [name, cols] : actual) actualTables << name;
  for (const auto& [name, cols] : expected) expectedTables << name;
  QCOMPARE(actualTables, expectedTables);
  for (const auto& [name, cols] : expected) {
    const QString got = describe(actual.at(name));
    const QString want = describe(cols);
    if (got != want)
      QFAIL(
          qPrintable(name + QStringLiteral("\n got: ") + got + QStringLiteral("\nwant: ") + want));
  }
}

// "TABLE P COL,COL" → set of "TABLE P COL,COL" read from the database.
QStringList readKeys(db::Connection& conn) {
  // Returns sorted "TABLE P COL,COL" or "TABLE U COL,COL" lines for the primary keys and unique
  // constraints of non-system tables.
  QStringList keys;
  db::Transaction tx(conn);
  db::Statement st = tx.prepare(QStringLiteral(
      "SELECT TRIM(c.RDB$RELATION_NAME), TRIM(c.RDB$CONSTRAINT_TYPE), TRIM(s.RDB$FIELD_NAME) "
      "FROM RDB$RELATION_CONSTRAINTS c "
      "JOIN RDB$INDEX_SEGMENTS s ON s.RDB$INDEX_NAME = c.RDB$INDEX_NAME "
      "JOIN RDB$RELATIONS r ON r.RDB$RELATION_NAME = c.RDB$RELATION_NAME "
      "WHERE c.RDB$CONSTRAINT_TYPE IN ('PRIMARY KEY', 'UNIQUE') "
      "AND COALESCE(r.RDB$SYSTEM_FLAG, 0) = 0 "
      "ORDER BY c.RDB$RELATION_NAME, c.RDB$CONSTRAINT_NAME, s.RDB$FIELD_POSITION"));
  st.execute();
  QString current, table, kind;
  QStringList cols;
  // Writes out the group being built; the empty-table check skips the call before the first row.
  auto flush = [&] {
    if (!table.isEmpty()) keys << table + u' ' + kind + u' ' + cols.join(u',');
  };
  // Rows come grouped by constraint; a new table/kind/first column starts a
  // new group. Group by table+kind is enough: no table has two keys of one
  // kind.
  while (st.next()) {
    const QString t = st.text(0);
    const QString k =
        st.text(1) == QStringLiteral("PRIMARY KEY") ? QStringLiteral("P") : QStringLiteral("U");
    // E.g. the rows ZLUSERMODULE U USERCODE and ZLUSERMODULE U MAINKEY join into "ZLUSERMODULE U
    // USERCODE,MAINKEY".
    if (t != table || k != kind) {
      flush();
      table = t;
      kind = k;
      cols.clear();
    }
    cols << st.text(2);
  }
  flush();
  // Sorted so it compares with the sorted expected list.
  keys.sort();
  return keys;
}

// Every index (including those of keys) as "TABLE COL,COL".
QStringList readIndexes(db::Connection& conn) {
  // Collects each user index's columns under its name in segment order; system indexes are
  // excluded, those backing keys are included.
  std::map<QString, std::pair<QString, QStringList>> byIndex;
  db::Transaction tx(conn);
  db::Statement st = tx.prepare(QStringLiteral(
      "SELECT TRIM(i.RDB$INDEX_NAME), TRIM(i.RDB$RELATION_NAME), TRIM(s.RDB$FIELD_NAME) "
      "FROM RDB$INDICES i JOIN RDB$INDEX_SEGMENTS s ON s.RDB$INDEX_NAME = i.RDB$INDEX_NAME "
      "WHERE COALESCE(i.RDB$SYSTEM_FLAG, 0) = 0 "
      "ORDER BY i.RDB$INDEX_NAME, s.RDB$FIELD_POSITION"));
  st.execute();
  while (st.next()) {
    auto& entry = byIndex[st.text(0)];
    entry.first = st.text(1);
    entry.second << st.text(2);
  }
  QStringList out;
  // One "TABLE COL,COL" line per index, in index-name order.
  for (const auto& [name, entry] : byIndex) out << entry.first + u' ' + entry.second.join(u',');
  return out;
}

// The trimmed non-empty lines of a text.
QStringList lines(const char* text) {
  QStringList out;
  for (const QString& l : QString::fromUtf8(text).split(u'\n'))
    if (!l.trimmed().isEmpty()) out << l.trimmed();
  return out;
}

}  // namespace

// Each slot builds its own account set or temporary folder.
class TestSchema : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { qm::test::prepareProcess(); }
  void accountSetColumns();
  void accountSetKeys();
  void accountSetIndexes();
  void databaseFormat();
  void catalogueColumns_data();
  void catalogueColumns();
  void widestValuesRoundTrip();
  void eitherSpellingOfNames();
  void schemaSourceMatchesDatabase();
  void neverOverwrites();
};

void TestSchema::accountSetColumns() {
  qm::test::TestAccountSet set;
  // Exact per table: column names, order, types and NOT NULL.
  compareLayouts(readLayout(set.conn()), parseLayout(kAccountSet));
}

void TestSchema::accountSetKeys() {
  qm::test::TestAccountSet set;
  // Keys are compared as a whole: a missing, extra or reordered key column fails.
  QStringList expected = lines(kAccountSetKeys);
  expected.sort();
  QCOMPARE(readKeys(set.conn()), expected);
}

void TestSchema::accountSetIndexes() {
  qm::test::TestAccountSet set;
  const QStringList indexes = readIndexes(set.conn());
  // A wanted index is met by any index on the table whose columns equal the wanted ones or start
  // with them followed by a comma; e.g. an index on BILLTYPE,DDATE,X meets "BUSBILL
  // BILLTYPE,DDATE", while the key index CKNAME,SPCODE does not meet "STOCKINFO SPCODE". The comma
  // keeps SPCODE from matching a column such as SPCODEX.
  for (const QString& want : lines(kAccountSetIndexes)) {
    const QString table = want.section(u' ', 0, 0);
    const QString cols = want.section(u' ', 1);
    bool found = false;
    for (const QString& have : indexes)
      if (have.section(u' ', 0, 0) == table &&
          (have.section(u' ', 1) == cols || have.section(u' ', 1).startsWith(cols + u',')))
        found = true;
    QVERIFY2(found, qPrintable(QStringLiteral("no index on ") + want));
  }
}

void TestSchema::databaseFormat() {
  qm::test::TestAccountSet set;
  db::Transaction tx(set.conn());
  // The account set uses UTF8, which the character widths rely on.
  QCOMPARE(db::valueToText(
               tx.scalar(QStringLiteral("SELECT TRIM(RDB$CHARACTER_SET_NAME) FROM RDB$DATABASE"))),
           QStringLiteral("UTF8"));
  // The page size is read from the monitoring table and must equal data::kPageSize, itself pinned
  // to 16384.
  QCOMPARE(db::valueToText(tx.scalar(QStringLiteral("SELECT MON$PAGE_SIZE FROM MON$DATABASE"))),
           QString::number(data::kPageSize));
  QCOMPARE(data::kPageSize, 16384);
}

void TestSchema::catalogueColumns_data() {
  QTest::addColumn<bool>("hosted");
  QTest::addColumn<QString>("layout");
  QTest::newRow("local") << false << QString::fromUtf8(kCatalogue);
  QTest::newRow("hosted") << true << QString::fromUtf8(kHostedCatalogue);
}

void TestSchema::catalogueColumns() {
  QFETCH(bool, hosted);
  QFETCH(QString, layout);
  QTemporaryDir dir;
  // A fresh path in a temporary folder, created local or hosted as the row says.
  const QString path = dir.filePath(QStringLiteral("MUTILDB.FDB"));
  data::createCatalogue(path, hosted);
  auto conn = qm::test::attach(path);
  compareLayouts(readLayout(*conn), parseLayout(layout.toUtf8().constData()));
  const QStringList keys = readKeys(*conn);
  QVERIFY(keys.contains(QStringLiteral("MUTILDBTABLE P ID")));
  // Only the hosted catalogue has the key on ZLCUSTOM.IID.
  QCOMPARE(keys.contains(QStringLiteral("ZLCUSTOM P IID")), hosted);
  // The catalogue is created empty.
  db::Transaction tx(*conn);
  // The new catalogue has no rows.
  QCOMPARE(db::valueToText(tx.scalar(QStringLiteral("SELECT COUNT(*) FROM MUTILDBTABLE"))),
           QStringLiteral("0"));
}

// The widths are characters, not bytes: a column takes its full width of
// 4-byte characters, and money keeps four exact decimals.
void TestSchema::widestValuesRoundTrip() {
  qm::test::TestAccountSet set;
  QString wide;
  // 1000 characters of 4 bytes each, 4000 bytes, fill SPNAME's T1000 exactly, so the width counts
  // characters.
  for (int i = 0; i < 1000; ++i) wide += QString::fromUtf8("𠀀");  // U+20000, 4 bytes in UTF8
  const QString code = QStringLiteral("S00001");
  // 14 integer digits and 4 decimals, 18 digits in all, the most an M column (NUMERIC(18,4))
  // holds.
  const Money price = Money::fromText(u"99999999999999.9999");
  {
    db::Transaction tx(set.conn());
    tx.exec(QStringLiteral("INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPINPRICE, SPSTATE) "
                           "VALUES (?, ?, ?, TRUE)"),
            {code, wide, price});
    // Committed so the next transaction reads the row back.
    tx.commit();
  }
  db::Transaction tx(set.conn());
  db::Statement st =
      tx.prepare(QStringLiteral("SELECT SPNAME, SPINPRICE FROM ZLSPINFO WHERE SPCODE = ?"));
  st.bind(0, code).execute();
  QVERIFY(st.next());
  QCOMPARE(st.text(0), wide);
  QCOMPARE(st.money(1), price);
  // One character more does not fit.
  QVERIFY_THROWS_EXCEPTION(
      db::DbError, tx.exec(QStringLiteral("UPDATE ZLSPINFO SET SPNAME = ? WHERE SPCODE = ?"),
                           {wide + u'x', code}));
}

// Tables are created unquoted: SQL may spell a name as the system writes it
// or in upper case.
void TestSchema::eitherSpellingOfNames() {
  qm::test::TestAccountSet set;
  db::Transaction tx(set.conn());
  // Table and columns are written in mixed case and still found.
  tx.exec(QStringLiteral("INSERT INTO ZlSpClass (ParentID, ClassName) VALUES (0, ?)"),
          {QStringLiteral("全部")});
  // The same row is found again through the upper-case names.
  QCOMPARE(db::valueToText(
               tx.scalar(QStringLiteral("SELECT COUNT(*) FROM ZLSPCLASS WHERE PARENTID = 0"))),
           QStringLiteral("1"));
  // The identity gives the first class an ID.
  QVERIFY(std::get<std::int64_t>(tx.scalar(QStringLiteral("SELECT ID FROM zlspclass"))) > 0);
}

// The schema source and the database agree column by column: the source is
// what later checks of an account set's structure compare with.
void TestSchema::schemaSourceMatchesDatabase() {
  // data::accountSetTables must list the same tables as the database, each with its columns in the
  // database's order.
  qm::test::TestAccountSet set;
  const Layout actual = readLayout(set.conn());
  // Table counts must agree before the walk over each table.
  QCOMPARE(actual.size(), data::accountSetTables().size());
  for (const data::Table& t : data::accountSetTables()) {
    // Names are compared upper-cased, the form in which the map holds the unquoted names read from
    // the database.
    const auto it = actual.find(t.name.toUpper());
    QVERIFY2(it != actual.end(), qPrintable(t.name));
    QCOMPARE(it->second.size(), t.columns.size());
    for (size_t i = 0; i < t.columns.size(); ++i)
      QCOMPARE(it->second[i].first, t.columns[i].name.toUpper());
  }
}

void TestSchema::neverOverwrites() {
  QTemporaryDir dir;
  // A file of plain text sits at the path the template and then the catalogue would be created at.
  const QString path = dir.filePath(QStringLiteral("qmSale.FDB"));
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write("not a database");
  f.close();
  // Both creators refuse the existing file; the content check below shows it is left as it was.
  QVERIFY_THROWS_EXCEPTION(std::exception, data::createTemplate(path));
  QVERIFY_THROWS_EXCEPTION(std::exception, data::createCatalogue(path));
  QVERIFY(f.open(QIODevice::ReadOnly));
  QCOMPARE(f.readAll(), QByteArray("not a database"));
  // No temporary file stays behind.
  QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("qmSale.FDB")});
}

QTEST_MAIN(TestSchema)
#include "tst_schema.moc"
