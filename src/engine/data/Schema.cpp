/*
 * Describes the tables of an account set and of the account-set catalogue as data, and turns that
 * data into Firebird DDL. Small builders make the Column values, table() makes every primary-key
 * column required, and index() derives index names from the table and columns.
 * makeAccountSetTables builds the whole list, and accountSetTables keeps it once for the run.
 * tableDdl writes one CREATE TABLE with its key and unique constraints and then one CREATE INDEX
 * per index, and it throws std::logic_error for any name it checks that is empty or longer than 31
 * characters.
 */
#include "engine/data/Schema.h"

#include <stdexcept>

namespace qm::data {

namespace {

// Firebird 3 identifiers (tables, columns, constraints, indexes).
constexpr int kMaxIdentifier = 31;

// Shorthands for the table lists below.
Column text(const char* name, int width, bool required = false) {
  // The width is the VARCHAR length in characters, and required becomes NOT NULL in tableDdl.
  return {QString::fromLatin1(name), ColumnType::Text, width, required};
}
// A stamp is written as a UTF8 VARCHAR of its width, like text, and is never required here.
Column stamp(const char* name, int width) {
  return {QString::fromLatin1(name), ColumnType::Stamp, width, false};
}
// These types take width 0 because columnTypeSql ignores the width for them.
Column money(const char* name) { return {QString::fromLatin1(name), ColumnType::Money, 0, false}; }
Column integer(const char* name, bool required = false) {
  return {QString::fromLatin1(name), ColumnType::Int, 0, required};
}
Column boolean(const char* name) { return {QString::fromLatin1(name), ColumnType::Bool, 0, false}; }
Column date(const char* name) { return {QString::fromLatin1(name), ColumnType::Date, 0, false}; }
Column blob(const char* name) { return {QString::fromLatin1(name), ColumnType::Blob, 0, false}; }
// An identity column is always required, and its SQL is INTEGER GENERATED BY DEFAULT AS IDENTITY,
// so an insert may still give its own value.
Column identity(const char* name) { return {QString::fromLatin1(name), ColumnType::Id, 0, true}; }

// Spare text 200 columns no screen writes: prefix+first … prefix+last+suffix.
void spares(std::vector<Column>& cols, const char* prefix, int first, int last,
            const char* suffix = "") {
  // For example, prefix "FIELD", 1 to 5 and suffix "_2" give FIELD1_2 to FIELD5_2, each text 200.
  // When first is greater than last, nothing is added.
  for (int i = first; i <= last; ++i)
    cols.push_back({QString::fromLatin1(prefix) + QString::number(i) + QString::fromLatin1(suffix),
                    ColumnType::Text, 200, false});
}

Index index(const QString& table, QStringList columns, bool unique = false) {
  // For example, table BUSBILL with BILLTYPE and DDATE gives IX_BUSBILL_BILLTYPE_DDATE, which is
  // 25 characters. A name over the limit is not refused here but only when tableDdl runs
  // checkedName on it.
  QString name = QStringLiteral("IX_") + table.toUpper() + QLatin1Char('_') +
                 columns.join(QLatin1Char('_')).toUpper();
  return {name, std::move(columns), unique};
}

// Key names are matched case-insensitively, so the key "MAINKEY" marks the column "MainKey" as
// required.
Table table(const char* name, std::vector<Column> cols, QStringList key = {}) {
  Table t;
  t.name = QString::fromLatin1(name);
  t.columns = std::move(cols);
  t.primaryKey = std::move(key);
  // A key column is NOT NULL whatever the column list says: Firebird
  // refuses a primary key over nullable columns.
  for (Column& c : t.columns)
    if (t.primaryKey.contains(c.name, Qt::CaseInsensitive)) c.required = true;
  return t;
}

// Indexes added this way are never unique.
void addIndex(Table& t, QStringList columns) {
  t.indexes.push_back(index(t.name, std::move(columns)));
}

// Lines of the other stock-in/out and transfer bills share one layout.
std::vector<Column> stockLineColumns() {
  // These columns are shared by RKBILL_2 and DBBILL_2. SH is the column that joins BILLCODE in the
  // line key.
  std::vector<Column> c = {text("BILLCODE", 50),  text("SPCODE", 1000), text("SPNAME", 1000),
                           text("SPKG", 1000),    text("SPDW", 1000),   text("SPPINPAI", 1000),
                           text("SPCOLOR", 1000), text("SPSN", 1000),   money("SPPRICE"),
                           money("SPQTY"),        money("SPMONEY"),     integer("SH"),
                           text("SPNOTE", 1000)};
  spares(c, "FIELD", 1, 5, "_2");
  return c;
}

std::vector<Table> makeAccountSetTables() {
  // kBillKey is the key of the bill headers, and kLineKey is the key of the bill lines.
  const QStringList kBillKey = {QStringLiteral("BILLCODE")};
  const QStringList kLineKey = {QStringLiteral("BILLCODE"), QStringLiteral("SH")};
  // The order of the tables in this list is the order of their statements in schemaDdl.
  std::vector<Table> all;

  // ---- master data ----
  {
    std::vector<Column> c = {text("SPCODE", 1000, true),
                             text("SPNAME", 1000),
                             text("SPPINPAI", 1000),
                             text("SPCOLOR", 1000),
                             text("SPKG", 1000),
                             text("SPSN", 1000),
                             integer("CLASSID"),
                             text("SPDW", 1000),
                             money("SPINPRICE"),
                             money("SPOUTPRICE"),
                             text("SPNOTE", 1000),
                             stamp("INPUTDATE", 1000),
                             stamp("LASTDATE", 1000),
                             text("OPERMAN", 1000),
                             boolean("SPSTATE"),
                             money("SPLOW"),
                             money("SPHI"),
                             text("IMCODE", 1000)};
    // These spares have no suffix: SPFIELD1 to SPFIELD5.
    spares(c, "SPFIELD", 1, 5);
    Table t = table("ZLSPINFO", c, {QStringLiteral("SPCODE")});
    addIndex(t, {QStringLiteral("CLASSID")});
    addIndex(t, {QStringLiteral("SPSN")});  // barcode scans
    all.push_back(t);
  }
  // The goods chooser's search rows, kept by triggers on ZLSPINFO
  // (GoodsSearchTable.h): a goods item's searched texts in one narrow
  // column, so that a search reads a few KB a goods item instead of the
  // 56 KB of a ZLSPINFO row.
  {
    Table t = table("ZLSPSEARCH",
                    {text("SPCODE", 1000, true), text("WORDS", 400), text("IMWORDS", 100),
                     boolean("SPSTATE"), boolean("COMPLETE")},
                    {QStringLiteral("SPCODE")});
    t.madeOnOpening = true;  // ensureGoodsSearchTable
    all.push_back(t);
  }
  {
    std::vector<Column> c = {text("CUSCODE", 1000, true),
                             text("CUSNAME", 1000),
                             text("CUSADDR", 1000),
                             text("CUSPHONE", 1000),
                             text("CUSEMAIL", 1000),
                             text("CUSURL", 1000),
                             text("CUSFAX", 1000),
                             text("CUSNOTE", 1000),
                             text("CUSBANK", 1000),
                             text("CUSACCNO", 1000),
                             text("CUSTAXNO", 1000),
                             boolean("CUSSTATE"),
                             stamp("INPUTDATE", 50),
                             stamp("LASTDATE", 50),
                             text("OPERMAN", 1000),
                             money("YSMONEY"),
                             money("YFMONEY"),
                             integer("CLASSID"),
                             text("CUSMAN", 1000),
                             text("IMCODE", 1000)};
    // The two stamps are 50 wide, not 1000: with every text column at 1000
    // UTF8 characters the record would exceed Firebird's 64 KB; a stamp
    // always holds 19 characters.
    spares(c, "CUSFIELD", 1, 5);
    // Adds the spare columns CUSFIELD1 to CUSFIELD5.
    Table t = table("ZLCUSTOM", c, {QStringLiteral("CUSCODE")});
    addIndex(t, {QStringLiteral("CLASSID")});
    all.push_back(t);
  }
  {
    Table t =
        table("ZLEMPLOYEE", {text("EMPCODE", 1000), text("EMPNAME", 1000), text("EMPSEX", 1000),
                             text("EMPPHONE", 1000), text("EMPADDR", 1000), date("EMPINDATE"),
                             text("EMPNOTE", 1000), boolean("EMPSTATE"), text("OPERMAN", 1000),
                             integer("CLASSID"), text("IMCODE", 1000), stamp("INPUTDATE", 1000),
                             stamp("LASTDATE", 1000)});
    // ZLEMPLOYEE has no primary key and EMPCODE is not required, so uniqueness of the code comes
    // from this named constraint instead.
    t.uniqueConstraints.push_back(
        {QStringLiteral("UQ_ZLEMPLOYEE_EMPCODE"), {QStringLiteral("EMPCODE")}, true});
    addIndex(t, {QStringLiteral("CLASSID")});
    all.push_back(t);
  }
  // The three class tables share one layout. Firebird upper-cases unquoted names, so the index on
  // PARENTID covers the column ParentID, and its name becomes IX_ZLSPCLASS_PARENTID and so on.
  for (const char* name : {"ZlSpClass", "ZlCustomClass", "ZlEmployeeClass"}) {
    Table t = table(name, {identity("ID"), integer("ParentID"), text("CLASSNAME", 200)},
                    {QStringLiteral("ID")});
    addIndex(t, {QStringLiteral("PARENTID")});
    all.push_back(t);
  }
  // The warehouse name is the key here at width 500, while the bills and StockInfo hold it as text
  // 200.
  all.push_back(table("ZLCKINFO",
                      {text("CKNAME", 500, true), text("ADDR", 500), text("CKMAN", 500),
                       text("CKPHONE", 500), boolean("CKSTATE"), text("CKNOTE", 500),
                       stamp("INPUTDATE", 500), stamp("LASTDATE", 500), text("OPERMAN", 500)},
                      {QStringLiteral("CKNAME")}));
  all.push_back(table("ZlBank",
                      {text("BANKCODE", 500, true), text("BANKNAME", 500), boolean("BANKSTATE"),
                       money("INITMONEY"), money("BANKMONEY"), text("BANKNOTE", 500),
                       text("OPERMAN", 500), stamp("INPUTDATE", 200), stamp("LASTDATE", 200)},
                      {QStringLiteral("BANKCODE")}));
  {
    // The index on TYPE serves lookups of the names of one kind.
    Table t = table("ZLTYPE", {identity("ID"), text("TYPENAME", 1000), integer("TYPE")},
                    {QStringLiteral("ID")});
    addIndex(t, {QStringLiteral("TYPE")});
    all.push_back(t);
  }
  // ZlCompany has neither a key nor an index.
  all.push_back(table(
      "ZlCompany", {text("CompanyName", 500), text("CompanyAddr", 500), text("CompanyPhone", 500),
                    text("CompanyFax", 500), text("CompanyMan", 500), text("CompanyEmail", 500),
                    text("CompanyURL", 500), text("CompanyNote", 500), text("CompanyYB", 500)}));

  // ---- stock ----
  {
    // CKNAME is 200 wide, not 500: a compound key of two UTF8 VARCHAR(500)
    // needs 5000 bytes, over Firebird's limit of about 4 KB at the largest
    // page. Every warehouse name that reaches this table comes from a bill's
    // CKNAME, INCK or OUTCK, which are all text 200, so nothing is lost.
    Table t = table("StockInfo",
                    {text("CKNAME", 200), text("SPCODE", 500), text("SPNAME", 500),
                     text("SPKG", 500), text("SPDW", 500), text("SPSN", 500), text("SPPINPAI", 500),
                     text("SPCOLOR", 500), money("SPQTY"), money("SPPRICE")},
                    {QStringLiteral("CKNAME"), QStringLiteral("SPCODE")});
    // The key starts with CKNAME, so a lookup by goods code alone needs this separate index.
    addIndex(t, {QStringLiteral("SPCODE")});
    all.push_back(t);
  }

  // ---- inventory bills ----
  {
    // A Firebird record holds at most 64 KB and a UTF8 character takes up to
    // 4 bytes, so 19 columns of text 1000 do not fit. The columns the program
    // fills itself are narrowed to what they hold: the bill code ("XS." +
    // date + "-" + five digits, read-only on the bill; 50 like the other
    // bills' codes), the kind ('XS', 'XT', 'JH', 'TH'; 50 like RKBILL's) and
    // the two stamps (always 19 characters).
    std::vector<Column> c = {
        text("BILLCODE", 50, true), date("DDATE"),          text("BILLMAN", 1000),
        text("CUSCODE", 1000),      text("CUSNAME", 1000),  text("CUSADDR", 1000),
        text("CUSPHONE", 1000),     text("CUSMAN", 1000),   text("DBILLCODE", 1000),
        money("BILLMONEY"),         money("BILLQTY"),       money("YSMONEY"),
        money("GETEDMONEY"),        text("BILLNOTE", 1000), boolean("ISSH"),
        boolean("ISPRINT"),         text("OPERMAN", 1000),  stamp("INPUTDATE", 50),
        stamp("LASTDATE", 50),      text("FPCODE", 1000),   text("SHMAN", 1000),
        text("MONEYTYPE", 1000),    text("SHTYPE", 1000),   money("WLMONEY"),
        text("BILLTYPE", 50),       boolean("ISOVER"),      text("MYBILLCODE", 1000),
        text("CARNO", 1000),        text("CKNAME", 200)};
    // The header spares start at FIELD2: FIELD2 to FIELD5.
    spares(c, "FIELD", 2, 5);
    // YHMONEY is added after the spares, so it is the last column of BUSBILL.
    c.push_back(money("YHMONEY"));
    Table t = table("BUSBILL", c, kBillKey);
    addIndex(t, {QStringLiteral("DDATE")});
    addIndex(t, {QStringLiteral("CUSCODE")});
    // The compound index serves reads of one BILLTYPE over a range of dates.
    addIndex(t, {QStringLiteral("BILLTYPE"), QStringLiteral("DDATE")});
    addIndex(t, {QStringLiteral("DBILLCODE")});  // bills made from a source bill
    all.push_back(t);
  }
  {
    // BILLCODE as in the header (50).
    std::vector<Column> c = {text("BILLCODE", 50),  text("SPCODE", 1000), text("SPNAME", 1000),
                             text("SPKG", 1000),    text("SPDW", 1000),   text("SPPINPAI", 1000),
                             text("SPCOLOR", 1000), text("SPSN", 1000),   money("SPPRICE"),
                             money("SPQTY"),        money("JK"),          money("JKPRICE"),
                             money("SPMONEY"),      integer("SH"),        text("SPNOTE", 1000),
                             money("SPINPRICE"),    money("SPINMONEY")};
    spares(c, "FIELD", 1, 5, "_2");
    // BUSBILL_2 adds JK, JKPRICE, SPINPRICE and SPINMONEY to the shared line layout, so it builds
    // its own column list instead of using stockLineColumns.
    Table t = table("BUSBILL_2", c, kLineKey);
    addIndex(t, {QStringLiteral("SPCODE")});
    all.push_back(t);
  }
  {
    // RKBILL uses text 200 for most of its header columns instead of the 1000 used in BUSBILL.
    std::vector<Column> c = {text("BILLCODE", 50, true),
                             date("DDATE"),
                             text("BILLMAN", 200),
                             text("CUSCODE", 200),
                             text("CUSNAME", 200),
                             text("CUSPHONE", 200),
                             text("CUSADDR", 200),
                             text("CUSMAN", 200),
                             text("INOUTTYPE", 200),
                             money("BILLMONEY"),
                             money("BILLQTY"),
                             text("BILLNOTE", 500),
                             boolean("ISSH"),
                             boolean("ISPRINT"),
                             text("OPERMAN", 200),
                             text("SHMAN", 200),
                             stamp("INPUTDATE", 200),
                             stamp("LASTDATE", 200),
                             text("BILLTYPE", 50),
                             text("MYBILLCODE", 200),
                             text("CKNAME", 200)};
    spares(c, "FIELD", 2, 5);
    Table t = table("RKBILL", c, kBillKey);
    addIndex(t, {QStringLiteral("BILLTYPE"), QStringLiteral("DDATE")});
    addIndex(t, {QStringLiteral("DDATE")});
    addIndex(t, {QStringLiteral("CUSCODE")});
    all.push_back(t);
  }
  {
    // The stock-in/out lines use the shared line layout.
    Table t = table("RKBILL_2", stockLineColumns(), kLineKey);
    addIndex(t, {QStringLiteral("SPCODE")});
    all.push_back(t);
  }
  {
    // A transfer header names two warehouses, OUTCK and INCK, instead of one CKNAME.
    std::vector<Column> c = {
        text("BILLCODE", 50, true), date("DDATE"),           text("BILLMAN", 200),
        text("BILLNOTE", 500),      boolean("ISSH"),         boolean("ISPRINT"),
        text("OPERMAN", 200),       stamp("INPUTDATE", 200), stamp("LASTDATE", 200),
        text("SHMAN", 200),         text("MYBILLCODE", 200), text("OUTCK", 200),
        text("INCK", 200),          money("BILLMONEY"),      money("BILLQTY")};
    spares(c, "FIELD", 2, 5);
    Table t = table("DBBILL", c, kBillKey);
    addIndex(t, {QStringLiteral("DDATE")});
    all.push_back(t);
  }
  {
    // The transfer lines use the shared line layout.
    Table t = table("DBBILL_2", stockLineColumns(), kLineKey);
    addIndex(t, {QStringLiteral("SPCODE")});
    all.push_back(t);
  }
  {
    std::vector<Column> c = {
        text("BILLCODE", 50, true), date("DDATE"),           text("BILLMAN", 200),
        text("BILLNOTE", 500),      boolean("ISSH"),         boolean("ISPRINT"),
        text("OPERMAN", 200),       stamp("INPUTDATE", 200), stamp("LASTDATE", 200),
        text("SHMAN", 200),         text("MYBILLCODE", 200), text("CKNAME", 200)};
    spares(c, "FIELD", 2, 5);
    Table t = table("PDBILL", c, kBillKey);
    addIndex(t, {QStringLiteral("DDATE")});
    all.push_back(t);
  }
  {
    // The count lines hold SPSYSQTY, SPPDQTY and SPQTY in place of a price and an amount.
    std::vector<Column> c = {text("BILLCODE", 50),  text("SPCODE", 1000), text("SPNAME", 1000),
                             text("SPKG", 1000),    text("SPDW", 1000),   text("SPPINPAI", 1000),
                             text("SPCOLOR", 1000), text("SPSN", 1000),   money("SPSYSQTY"),
                             money("SPPDQTY"),      money("SPQTY"),       integer("SH"),
                             text("SPNOTE", 1000)};
    spares(c, "FIELD", 1, 5, "_2");
    Table t = table("PDBILL_2", c, kLineKey);
    addIndex(t, {QStringLiteral("SPCODE")});
    all.push_back(t);
  }

  // ---- finance bills ----
  {
    // BILLTYPE is an integer here, while BUSBILL and RKBILL keep it as text 50.
    Table t = table(
        "SKFKBILL",
        {text("BILLCODE", 500, true), date("DDATE"), text("BILLMAN", 500), text("CUSCODE", 500),
         text("CUSNAME", 500), text("BILLNOTE", 500), money("BILLMONEY"), text("OPERMAN", 500),
         boolean("ISSH"), text("SHMAN", 500), stamp("INPUTDATE", 500), stamp("LASTDATE", 500),
         text("BANKCODE", 500), text("BANKNAME", 500), boolean("YSYF"), integer("BILLTYPE"),
         text("MYBILLCODE", 500)},
        kBillKey);
    addIndex(t, {QStringLiteral("BILLTYPE"), QStringLiteral("DDATE")});
    addIndex(t, {QStringLiteral("DDATE")});
    addIndex(t, {QStringLiteral("CUSCODE")});
    all.push_back(t);
  }
  {
    // Column names are written in mixed case but are not quoted, so the index on BUSBILLCODE
    // covers BusBillCode.
    Table t = table("SKFKBILL_2",
                    {text("BILLCODE", 500), integer("SH"), text("BusBillCode", 1000),
                     text("BILLTYPE", 500), money("GetedMoney"), text("GetNote", 500)},
                    kLineKey);
    // The index is named IX_SKFKBILL_2_BUSBILLCODE.
    addIndex(t, {QStringLiteral("BUSBILLCODE")});  // "is money booked against this bill?"
    all.push_back(t);
  }
  {
    // BILLTYPE is required here, unlike in the other finance tables.
    Table t = table("InitMoney",
                    {text("BILLCODE", 500, true), integer("BILLTYPE", true), date("DDATE"),
                     text("BILLMAN", 500), text("CUSCODE", 500), text("CUSNAME", 500),
                     stamp("INPUTDATE", 500), stamp("LASTDATE", 500), money("BILLMONEY"),
                     money("GETEDMONEY"), text("OPERMAN", 500), text("BILLNOTE", 500)},
                    kBillKey);
    addIndex(t, {QStringLiteral("BILLTYPE"), QStringLiteral("DDATE")});
    addIndex(t, {QStringLiteral("DDATE")});
    addIndex(t, {QStringLiteral("CUSCODE")});
    all.push_back(t);
  }
  {
    Table t = table(
        "YsYfMoney",
        {text("BILLCODE", 500, true), date("DDATE"), text("BILLMAN", 500), text("CUSCODE", 500),
         text("CUSNAME", 500), integer("BILLTYPE"), money("BILLMONEY"), text("BANKCODE", 500),
         text("BANKNAME", 500), text("BILLNOTE", 500), boolean("ISSH"), text("SHMAN", 500),
         text("OPERMAN", 500), stamp("INPUTDATE", 500), stamp("LASTDATE", 500)},
        kBillKey);
    addIndex(t, {QStringLiteral("BILLTYPE"), QStringLiteral("DDATE")});
    addIndex(t, {QStringLiteral("DDATE")});
    addIndex(t, {QStringLiteral("CUSCODE")});
    all.push_back(t);
  }
  {
    Table t = table(
        "SZBILL",
        {text("BILLCODE", 500, true), date("DDATE"), text("BILLMAN", 500), text("SZTYPE", 500),
         text("FEETYPE", 500), text("BANKCODE", 500), text("BANKNAME", 500), money("BILLMONEY"),
         boolean("ISSH"), text("SHMAN", 500), text("OPERMAN", 500), stamp("INPUTDATE", 500),
         stamp("LASTDATE", 500), text("BILLNOTE", 500)},
        kBillKey);
    addIndex(t, {QStringLiteral("DDATE")});
    all.push_back(t);
  }

  // ---- sums of the audited bills, kept for the grouped reports (ReportSums.h) ----
  // Opening an account set of before the sums makes them (ReportSums), so a
  // restored file need not have them.
  const auto madeOnOpening = [](Table t) {
    // The table is taken by value, flagged and returned, so it can wrap a table() call in place.
    t.madeOnOpening = true;
    return t;
  };
  {
    // One number per text a sums row names (goods code, warehouse, trading
    // unit with its name, handler): the sums are grouped and sorted by these
    // numbers instead of by texts of 1000 characters.
    Table t = table("QMSUMKEY", {identity("KEYID"), integer("KEYKIND", true), text("TEXT1", 1000),
                                 text("TEXT2", 1000)},
                    {QStringLiteral("KEYID")});
    addIndex(t, {QStringLiteral("TEXT1")});
    all.push_back(madeOnOpening(t));
  }
  // QMSUMDAY and QMSUMMONTH share one layout. All six key columns become NOT NULL through table(),
  // so a row whose key number is missing is refused, and MOVE is two characters wide, which fits
  // XS, DI, DO and the other movements.
  for (const char* name : {"QMSUMDAY", "QMSUMMONTH"}) {
    // Per day (QMSUMDAY) or month (QMSUMMONTH, PERIOD its first day), movement
    // and the keys: the lines' quantity and amount and how many lines.
    Table t = table(name,
                    {date("PERIOD"), text("MOVE", 2), integer("CKID"), integer("UNITID"),
                     integer("MANID"), integer("GOODSID"), money("SPQTY"), money("SPMONEY"),
                     integer("LINES", true)},
                    {QStringLiteral("PERIOD"), QStringLiteral("MOVE"), QStringLiteral("CKID"),
                     QStringLiteral("UNITID"), QStringLiteral("MANID"), QStringLiteral("GOODSID")});
    // LINES is required, while SPQTY and SPMONEY may be NULL.
    all.push_back(madeOnOpening(t));
  }
  // Per day, customer and handler: the header amounts of the audited sales
  // deliveries and how many bills.
  all.push_back(madeOnOpening(
      table("QMSUMBILL",
            {date("PERIOD"), integer("UNITID"), integer("MANID"), money("BILLMONEY"),
             money("BILLQTY"), money("YHMONEY"), money("YSMONEY"), money("GETEDMONEY"),
             integer("BILLS", true)},
            {QStringLiteral("PERIOD"), QStringLiteral("UNITID"), QStringLiteral("MANID")})));
  // One row: the version of the sums when they are complete.
  all.push_back(madeOnOpening(table("QMSUMSTATE", {integer("ID"), integer("VERSION"), integer("KEYS")},
                                    {QStringLiteral("ID")})));

  // ---- operators, rights and system tables ----
  {
    // USERPASSWORD holds the salted hash of the password, never the password
    // itself, hence 200 characters instead of 20.
    Table t = table("ZlUserInfo",
                    {text("USERNAME", 1000, true), text("USERPASSWORD", 200),
                     text("USERNOTE", 1000), integer("USESTATE"), text("USERWENTI", 1000),
                     text("USERDAAN", 1000), text("USERCODE", 200, true)},
                    {QStringLiteral("USERCODE")});
    addIndex(t, {QStringLiteral("USERNAME")});  // login looks operators up by name
    all.push_back(t);
  }
  // The key is given as "MAINKEY", and it matches the column MainKey case-insensitively.
  all.push_back(table("ZlFunModule",
                      {integer("MainKey"), integer("UpKey"), text("ModuleEnName", 200),
                       text("ModuleChName", 500), integer("IfForm"), integer("CanPop")},
                      {QStringLiteral("MAINKEY")}));
  {
    // ZlUserModule has no primary key; the unique constraint below is its only rule on rows.
    Table t = table("ZlUserModule", {text("UserCode", 200), integer("MainKey"), integer("UpKey"),
                                     text("ModuleEnName", 200), text("ModuleChName", 500),
                                     integer("IfForm"), integer("CanPop")});
    // One rights row per operator and function; also serves the lookups by
    // operator code.
    t.uniqueConstraints.push_back({QStringLiteral("UQ_ZLUSERMODULE_USER_KEY"),
                                   {QStringLiteral("USERCODE"), QStringLiteral("MAINKEY")},
                                   true});
    all.push_back(t);
  }
  // SYSFIELDINFO has neither a key nor an index.
  all.push_back(table("SYSFIELDINFO", {text("FTABLENAME", 200), text("FFIELDNAME", 200),
                                       text("SHOWNAME", 500), text("FLAG", 200)}));
  // REPORTNAME is the key, and REPORTOBJ is a binary blob.
  all.push_back(table("Reports",
                      {text("REPORTNAME", 500, true), boolean("ISVISIBLE"), blob("REPORTOBJ"),
                       integer("ORDERNO"), integer("TYPE")},
                      {QStringLiteral("REPORTNAME")}));
  {
    // FIELD01 is the identity key, and FIELD02 to FIELD10 are text 500.
    std::vector<Column> c = {identity("FIELD01")};
    for (int i = 2; i <= 10; ++i)
      c.push_back({QStringLiteral("FIELD%1").arg(i, 2, 10, QLatin1Char('0')), ColumnType::Text, 500,
                   false});
    all.push_back(table("TABLE_EX2", c, {QStringLiteral("FIELD01")}));
  }
  return all;
}

}  // namespace

// Returns the first column whose name matches case-insensitively, or nullptr when there is none.
const Column* Table::column(const QString& n) const {
  for (const Column& c : columns)
    if (c.name.compare(n, Qt::CaseInsensitive) == 0) return &c;
  return nullptr;
}

const std::vector<Table>& accountSetTables() {
  // The function-local static is built on the first call, and C++11 makes that initialisation
  // thread-safe. The reference stays valid for the rest of the run.
  static const std::vector<Table> tables = makeAccountSetTables();
  return tables;
}

// A hosted catalogue adds a UID column with its own index to MUTILDBTABLE, plus the ZlCustom
// table. Without hosting, it is MUTILDBTABLE alone.
std::vector<Table> catalogueTables(bool hosted) {
  std::vector<Column> c = {identity("ID"), text("DBNAME", 1000), text("DBPWD", 1000),
                           date("DBDATE"), text("DBNOTE", 1000)};
  if (hosted) c.push_back(integer("UID"));
  Table catalogue = table("MUTILDBTABLE", c, {QStringLiteral("ID")});
  // One row per account-set file.
  catalogue.indexes.push_back(index(catalogue.name, {QStringLiteral("DBNAME")}, true));
  if (hosted) catalogue.indexes.push_back(index(catalogue.name, {QStringLiteral("UID")}));
  std::vector<Table> all = {catalogue};
  if (hosted) {
    Table tenants =
        table("ZlCustom", {integer("iID"), text("UKEY", 1000)}, {QStringLiteral("IID")});
    tenants.indexes.push_back(index(tenants.name, {QStringLiteral("UKEY")}));
    all.push_back(tenants);
  }
  return all;
}

// Returns the first table whose name matches case-insensitively, or nullptr when there is none.
const Table* findTable(const std::vector<Table>& tables, const QString& name) {
  for (const Table& t : tables)
    if (t.name.compare(name, Qt::CaseInsensitive) == 0) return &t;
  return nullptr;
}

// Text and Stamp give the same SQL: width 1000 becomes VARCHAR(1000) CHARACTER SET UTF8. Money is
// always NUMERIC(18,4).
QString columnTypeSql(const Column& c) {
  switch (c.type) {
    case ColumnType::Text:
    case ColumnType::Stamp:
      return QStringLiteral("VARCHAR(%1) CHARACTER SET UTF8").arg(c.width);
    case ColumnType::Money:
      return QStringLiteral("NUMERIC(18,4)");
    case ColumnType::Int:
      return QStringLiteral("INTEGER");
    case ColumnType::Bool:
      return QStringLiteral("BOOLEAN");
    case ColumnType::Date:
      return QStringLiteral("DATE");
    case ColumnType::Blob:
      return QStringLiteral("BLOB SUB_TYPE BINARY");
    case ColumnType::Id:
      return QStringLiteral("INTEGER GENERATED BY DEFAULT AS IDENTITY");
  }
  // Reached only for a value outside the enumerators; it gives an empty type.
  return {};
}

namespace {
// QString::size counts UTF-16 units, which equals the character count for the Latin-1 names used
// here. The name is returned so the check can sit inside an expression.
const QString& checkedName(const QString& name) {
  if (name.isEmpty() || name.size() > kMaxIdentifier)
    throw std::logic_error("schema identifier too long: " + name.toStdString());
  return name;
}
}  // namespace

// For example, ZLTYPE gives "CREATE TABLE ZLTYPE (ID INTEGER GENERATED BY DEFAULT AS IDENTITY NOT
// NULL, TYPENAME VARCHAR(1000) CHARACTER SET UTF8, TYPE INTEGER, CONSTRAINT PK_ZLTYPE PRIMARY KEY
// (ID))", with each part on its own line, followed by "CREATE INDEX IX_ZLTYPE_TYPE ON ZLTYPE
// (TYPE)".
QStringList tableDdl(const Table& t) {
  QStringList parts;
  for (const Column& c : t.columns) {
    QString def = checkedName(c.name) + QLatin1Char(' ') + columnTypeSql(c);
    if (c.required) def += QStringLiteral(" NOT NULL");
    parts << def;
  }
  // The primary key is written only when one was given. Its name PK_ plus the table name is
  // checked, so a table name over 28 characters throws here.
  if (!t.primaryKey.isEmpty())
    parts << QStringLiteral("CONSTRAINT %1 PRIMARY KEY (%2)")
                 .arg(checkedName(QStringLiteral("PK_") + t.name.toUpper()),
                      t.primaryKey.join(QStringLiteral(", ")));
  // Unique constraints follow the key inside the CREATE TABLE, in list order.
  for (const Index& u : t.uniqueConstraints)
    parts << QStringLiteral("CONSTRAINT %1 UNIQUE (%2)")
                 .arg(checkedName(u.name), u.columns.join(QStringLiteral(", ")));

  QStringList ddl;
  ddl << QStringLiteral("CREATE TABLE %1 (\n  %2\n)")
             .arg(checkedName(t.name), parts.join(QStringLiteral(",\n  ")));
  // Each index's table name is not checked again here, because the CREATE TABLE above has already
  // checked it.
  for (const Index& ix : t.indexes)
    ddl << QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
               .arg(ix.unique ? QStringLiteral("UNIQUE ") : QString(), checkedName(ix.name), t.name,
                    ix.columns.join(QStringLiteral(", ")));
  return ddl;
}

// A table's CREATE INDEX statements come right after its own CREATE TABLE, so every index follows
// the table it is on.
QStringList schemaDdl(const std::vector<Table>& tables) {
  QStringList ddl;
  for (const Table& t : tables) ddl << tableDdl(t);
  return ddl;
}

}  // namespace qm::data
