/*
 * Reads, checks, writes and deletes goods rows in ZLSPINFO, and builds the goods page's search and
 * list conditions. Rows become Goods through goodsFromRow, which the chooser search also reaches
 * through detail::readGoodsRows. Reads run in detail::readOnly and writes in db::inTransaction, so
 * each public call is one transaction. Code changes, use tests and deletes go to the shared
 * CodeKind::Goods helpers. checkGoods holds the dialog's rules; insertGoods and updateGoods repeat
 * none of them.
 */
#include "engine/masterdata/Goods.h"

#include "engine/common/Pinyin.h"
#include "engine/data/Codes.h"
#include "engine/data/Lookups.h"
#include "engine/data/Tdm.h"
#include "engine/masterdata/RowWrites.h"

namespace qm::masterdata {

namespace {

// A class id of zero or less, which the record uses for "no class", is written as an empty
// db::Value rather than as the number.
db::Value classValue(std::int64_t id) {
  if (id <= 0) return {};
  return id;
}

// Maps the statement's current row, so the caller must already have moved onto a row with next().
// Texts come back trimmed, and money and flag columns go through the statement's typed getters.
Goods goodsFromRow(const db::Statement& st) {
  Goods g;
  g.code = detail::trimmed(st, "SPCODE");
  g.name = detail::trimmed(st, "SPNAME");
  g.brand = detail::trimmed(st, "SPPINPAI");
  g.colour = detail::trimmed(st, "SPCOLOR");
  g.modelSize = detail::trimmed(st, "SPKG");
  g.barcode = detail::trimmed(st, "SPSN");
  g.unit = detail::trimmed(st, "SPDW");
  g.classId = st.integer(QStringLiteral("CLASSID"));
  g.inPrice = st.money(QStringLiteral("SPINPRICE"));
  g.outPrice = st.money(QStringLiteral("SPOUTPRICE"));
  g.low = st.money(QStringLiteral("SPLOW"));
  g.high = st.money(QStringLiteral("SPHI"));
  g.note = detail::trimmed(st, "SPNOTE");
  g.inUse = st.boolean(QStringLiteral("SPSTATE"));
  g.imCode = detail::trimmed(st, "IMCODE");
  g.inputDate = detail::trimmed(st, "INPUTDATE");
  g.lastDate = detail::trimmed(st, "LASTDATE");
  g.operMan = detail::trimmed(st, "OPERMAN");
  return g;
}

}  // namespace

namespace detail {
// Drains an already executed statement into records. It sits outside the anonymous namespace
// because GoodsChooserSearch.cpp declares and calls it.
std::vector<Goods> readGoodsRows(db::Statement& st) {
  std::vector<Goods> out;
  while (st.next()) out.push_back(goodsFromRow(st));
  return out;
}
}  // namespace detail

std::optional<Goods> loadGoods(data::AccountSetRef conn, const QString& code) {
  return detail::readOnly(conn, [&](db::Transaction& tx) -> std::optional<Goods> {
    // The code is bound exactly as passed. insertGoods stores a trimmed code, so a caller holding
    // untrimmed text should trim it first.
    db::Statement st = tx.prepare(QStringLiteral("SELECT * FROM ZLSPINFO WHERE SPCODE = ?"));
    st.bind(0, code).execute();
    if (!st.next()) return std::nullopt;
    return goodsFromRow(st);
  });
}

QString goodsShortCode(const QString& name) { return PinyinInitials(name, 255); }

// Asks the data module for a code outside any save transaction, so the proposed code may be taken
// before saving. insertGoods with autoCode makes its own code inside its transaction. The message
// is copied out even when a code came back.
QString nextGoodsCode(data::Tdm& dm, QString* failureMessage) {
  const data::AutoCodeResult r =
      dm.GetAutoCode(QStringLiteral("ZlSpInfo"), QStringLiteral("SpCode"), QStringLiteral("S"));
  if (failureMessage) *failureMessage = r.message;
  return r.code;
}

std::optional<InputProblem> checkGoods(data::AccountSetRef conn, const Goods& g, EditMode mode,
                                       const Settings& settings, bool autoCode) {
  if (!autoCode && g.code.trimmed().isEmpty())
    return InputProblem{kGoodsCodeEmpty, QStringLiteral("SPCODE")};
  // Character rules apply only to a typed code. With autoCode the code does not exist yet.
  if (!autoCode)
    if (auto p = codeCharacterProblem(g.code, QStringLiteral("商品编码"), QStringLiteral("SPCODE")))
      return p;
  if (g.name.trimmed().isEmpty()) return InputProblem{kGoodsNameEmpty, QStringLiteral("SPNAME")};
  if (g.classId <= 0) return InputProblem{kGoodsClassEmpty, QStringLiteral("CLASSID")};
  // Code, name, model/size and unit are copied onto bill lines and stock rows.
  const std::pair<const QString*, const char*> copied[] = {
      {&g.code, "SPCODE"}, {&g.name, "SPNAME"}, {&g.modelSize, "SPKG"}, {&g.unit, "SPDW"}};
  const QString captions[] = {QStringLiteral("商品编码"), QStringLiteral("商品名称"),
                              QStringLiteral("规格型号"), QStringLiteral("计量单位")};
  // copied and captions are parallel arrays of four. Index 0 is the code, so it is skipped under
  // autoCode. The column name serves as both the checked copy column and the field to focus.
  for (int i = 0; i < 4; ++i) {
    if (i == 0 && autoCode) continue;
    const QString column = QString::fromLatin1(copied[i].second);
    if (auto p = tooLongForCopies(*copied[i].first, {column}, captions[i], column)) return p;
  }
  // Only a new record is tested for duplicates. An edit keeps its code and is not tested against
  // other names or specs.
  if (mode != EditMode::New) return std::nullopt;
  return detail::readOnly(conn, [&](db::Transaction& tx) -> std::optional<InputProblem> {
    const QString table = QStringLiteral("ZlSpInfo");
    // The trailing true asks the dialog to select the offending code text, unlike the name and
    // spec problems.
    if (!autoCode && data::HaveValue(tx, table, QStringLiteral("SpCode"), g.code))
      return InputProblem{kGoodsCodeExists, QStringLiteral("SPCODE"), true};
    if (settings.SameSpName && data::HaveValue(tx, table, QStringLiteral("SpName"), g.name))
      return InputProblem{kGoodsNameExists, QStringLiteral("SPNAME")};
    // A blank model/size never counts as a duplicate, even when SameSpKg is on.
    if (settings.SameSpKg && !g.modelSize.trimmed().isEmpty() &&
        data::HaveValue(tx, table, QStringLiteral("SpKg"), g.modelSize))
      return InputProblem{kGoodsSpecExists, QStringLiteral("SPKG")};
    return std::nullopt;
  });
}

QString insertGoods(data::AccountSetRef conn, const Goods& g, const SaveContext& ctx,
                    bool autoCode) {
  return db::inTransaction(conn, [&](db::Transaction& tx) {
    // A typed code is stored trimmed, so "S001 " and "S001" become the same key.
    QString code = g.code.trimmed();
    if (autoCode) {
      const data::AutoCodeResult r = data::GetAutoCode(
          tx, QStringLiteral("ZlSpInfo"), QStringLiteral("SpCode"), QStringLiteral("S"));
      // An empty result aborts the transaction before the insert. The module's own message is used
      // when it reports a failure, otherwise the generic kAutoCodeFailed.
      if (r.code.isEmpty()) throw MasterDataError(r.failed() ? r.message : data::kAutoCodeFailed);
      code = r.code;
    }
    // One stamp serves INPUTDATE and LASTDATE, so a fresh row shows equal dates.
    const QString now = stampNow(ctx);
    // Column and value order must match one for one. Prices round by priceFormat, while the high
    // and low limits round by countFormat.
    tx.exec(QStringLiteral(
                "INSERT INTO ZLSPINFO (SPCODE, SPSN, SPNAME, SPKG, SPPINPAI, SPCOLOR, CLASSID, "
                "SPDW, SPOUTPRICE, SPINPRICE, SPHI, SPLOW, SPNOTE, SPSTATE, INPUTDATE, LASTDATE, "
                "OPERMAN, IMCODE) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {code, g.barcode.trimmed(), g.name.trimmed(), g.modelSize.trimmed(), g.brand.trimmed(),
             g.colour.trimmed(), classValue(g.classId), g.unit.trimmed(),
             roundToFormat(g.outPrice, ctx.priceFormat), roundToFormat(g.inPrice, ctx.priceFormat),
             roundToFormat(g.high, ctx.countFormat), roundToFormat(g.low, ctx.countFormat),
             g.note.trimmed(), g.inUse, now, now, ctx.operatorName, g.imCode.trimmed()});
    return code;
  });
}

bool updateGoods(data::AccountSetRef conn, const Goods& g, const SaveContext& ctx) {
  return db::inTransaction(conn, [&](db::Transaction& tx) {
    const QString code = g.code.trimmed();
    const int n = tx.exec(
        QStringLiteral("UPDATE ZLSPINFO SET SPSN = ?, SPNAME = ?, SPKG = ?, SPPINPAI = ?, "
                       "SPCOLOR = ?, CLASSID = ?, SPDW = ?, SPOUTPRICE = ?, SPINPRICE = ?, "
                       "SPHI = ?, SPLOW = ?, SPNOTE = ?, SPSTATE = ?, LASTDATE = ?, OPERMAN = ?, "
                       "IMCODE = ? WHERE SPCODE = ?"),
        {g.barcode.trimmed(), g.name.trimmed(), g.modelSize.trimmed(), g.brand.trimmed(),
         g.colour.trimmed(), classValue(g.classId), g.unit.trimmed(),
         roundToFormat(g.outPrice, ctx.priceFormat), roundToFormat(g.inPrice, ctx.priceFormat),
         roundToFormat(g.high, ctx.countFormat), roundToFormat(g.low, ctx.countFormat),
         g.note.trimmed(), g.inUse, stampNow(ctx), ctx.operatorName, g.imCode.trimmed(), code});
    // No row has that code, so the stock copies are left alone and false is returned.
    if (n == 0) return false;
    // Keeps the stock rows' copies of the descriptive fields in step with the goods row in the
    // same transaction. Bill lines are not touched.
    tx.exec(QStringLiteral("UPDATE STOCKINFO SET SPNAME = ?, SPKG = ?, SPDW = ?, SPSN = ?, "
                           "SPPINPAI = ?, SPCOLOR = ? WHERE SPCODE = ?"),
            {g.name.trimmed(), g.modelSize.trimmed(), g.unit.trimmed(), g.barcode.trimmed(),
             g.brand.trimmed(), g.colour.trimmed(), code});
    return true;
  });
}

CodeChangeOutcome changeGoodsCode(data::AccountSetRef conn, const QString& oldCode,
                                  const QString& newCode) {
  return changeCode(conn, CodeKind::Goods, oldCode, newCode);
}

bool isGoodsInUse(data::AccountSetRef conn, const QString& code) {
  return findUse(conn, CodeKind::Goods, code).has_value();
}

DeleteOutcome deleteGoods(data::AccountSetRef conn, const QString& code) {
  return detail::deleteUnlessInUse(conn, CodeKind::Goods, code);
}

BatchDeleteResult deleteGoodsBatch(data::AccountSetRef conn, const QStringList& codes) {
  return detail::deleteUnlessInUse(conn, CodeKind::Goods, codes);
}

// Each code is followed by a comma. For {"S00001","S00002"} this gives "商品编码：S00001,S00002,
// 已经在出入库单据中使用，不能删除。".
QString goodsRefusedMessage(const QStringList& refusedCodes) {
  QString text = QStringLiteral("商品编码：");
  for (const QString& c : refusedCodes) text += c + QLatin1Char(',');
  return text + QStringLiteral(" 已经在出入库单据中使用，不能删除。");
}

namespace {
int batchUpdate(data::AccountSetRef conn, const QString& setClause, const db::Value& value,
                const QStringList& codes, BatchScope scope) {
  // An empty list returns 0 without opening a transaction.
  if (codes.isEmpty()) return 0;
  return db::inTransaction(conn, [&](db::Transaction& tx) {
    // The single value is bound for the one "?" in setClause. How the codes are bound depends on
    // scope.
    return detail::updateCodes(tx, QStringLiteral("ZLSPINFO"), setClause, {value},
                               QStringLiteral("SPCODE"), codes, scope);
  });
}
}  // namespace

// Each batch setter is one SET clause with its value, passed to batchUpdate.
int setGoodsInUse(data::AccountSetRef conn, const QStringList& codes, bool inUse,
                  BatchScope scope) {
  return batchUpdate(conn, QStringLiteral("SPSTATE = ?"), inUse, codes, scope);
}

int setGoodsHigh(data::AccountSetRef conn, const QStringList& codes, Money high, BatchScope scope) {
  return batchUpdate(conn, QStringLiteral("SPHI = ?"), high, codes, scope);
}

int setGoodsLow(data::AccountSetRef conn, const QStringList& codes, Money low, BatchScope scope) {
  return batchUpdate(conn, QStringLiteral("SPLOW = ?"), low, codes, scope);
}

int setGoodsClass(data::AccountSetRef conn, const QStringList& codes, std::int64_t classId,
                  BatchScope scope) {
  return batchUpdate(conn, QStringLiteral("CLASSID = ?"), classId, codes, scope);
}

int generateGoodsShortCodes(data::AccountSetRef conn, const QStringList& codes) {
  return db::inTransaction(conn, [&](db::Transaction& tx) {
    // The false flag means only the listed codes are rewritten, from their stored SPNAME.
    return detail::writeShortCodes(tx, QStringLiteral("ZLSPINFO"), QStringLiteral("SPCODE"),
                                   QStringLiteral("SPNAME"), codes, false);
  });
}

int generateAllGoodsShortCodes(data::AccountSetRef conn) {
  return db::inTransaction(conn, [&](db::Transaction& tx) {
    // An empty code list with true rewrites every goods row.
    return detail::writeShortCodes(tx, QStringLiteral("ZLSPINFO"), QStringLiteral("SPCODE"),
                                   QStringLiteral("SPNAME"), {}, true);
  });
}

const std::vector<SearchField>& goodsSearchFields() {
  // Built once on first call. The order here is the order the page offers the fields.
  static const std::vector<SearchField> fields = {
      {QStringLiteral("商品编码"), QStringLiteral("SpCode")},
      {QStringLiteral("商品名称"), QStringLiteral("SpName")},
      {QStringLiteral("规格型号"), QStringLiteral("SpKg")},
      {QStringLiteral("计量单位"), QStringLiteral("SpDW")},
      {QStringLiteral("品牌名称"), QStringLiteral("SpPinPai")},
      {QStringLiteral("颜色"), QStringLiteral("SpColor")},
      {QStringLiteral("条形码"), QStringLiteral("SpSn")},
      {QStringLiteral("备注说明"), QStringLiteral("SpNote")},
      {QStringLiteral("拼音简码"), QStringLiteral("IMCode")}};
  return fields;
}

data::QueryCondition goodsSearchCondition(const QString& column, const QString& text, bool exact) {
  return searchCondition(goodsSearchFields(), column, text, exact);
}

data::QueryCondition goodsListCondition(const data::QueryCondition& filter, bool hideStopped) {
  // With hideStopped the filter goes through onlyInUse on SpState; otherwise it is returned
  // unchanged.
  return hideStopped ? onlyInUse(filter, QStringLiteral("SpState")) : filter;
}

}  // namespace qm::masterdata
