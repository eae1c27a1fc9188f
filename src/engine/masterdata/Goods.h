#pragma once
// Goods (ZLSPINFO): the record, the dialog's checks, insert and change (with
// the copies of the goods fields in the stock table), the code change, the
// delete rules, the batch commands of the goods page's "更多" menu and the
// list conditions of the goods page. The chooser's searches are in
// GoodsChooser.h.
//
// Usage (the dialog's save):
//   if (auto p = checkGoods(conn, g, EditMode::New, dm.settings())) { warn(p->message);
//   focus(p->field); } else code = insertGoods(conn, g, ctx, autoCodeTicked);

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/common/Money.h"
#include "engine/common/SysSet.h"
#include "engine/data/AccountSetRef.h"
#include "engine/data/NamedQueries.h"
#include "engine/db/Database.h"
#include "engine/masterdata/CodeCascade.h"
#include "engine/masterdata/MasterData.h"

namespace qm::data {
class Tdm;
}

namespace qm::masterdata {

struct Goods {
  QString code;              // SPCODE
  QString name;              // SPNAME
  QString brand;             // SPPINPAI
  QString colour;            // SPCOLOR
  QString modelSize;         // SPKG
  QString barcode;           // SPSN
  QString unit;              // SPDW
  std::int64_t classId = 0;  // CLASSID; 0 = none
  Money inPrice;             // SPINPRICE, "预设入库价" / "成本单价"
  Money outPrice;            // SPOUTPRICE, "预设出库价" / "送货单价"
  Money low;                 // SPLOW
  Money high;                // SPHI
  QString note;              // SPNOTE
  bool inUse = true;         // SPSTATE: "启用" true, "停用" false
  QString imCode;            // IMCODE, pinyin initials of the name
  QString inputDate;         // INPUTDATE (read only: set on insert)
  QString lastDate;          // LASTDATE (read only: set on every save)
  QString operMan;           // OPERMAN (read only: the operator who saved)
};

// The goods item with that code (texts trimmed, nulls as empty/zero), or
// nullopt when there is none.
std::optional<Goods> loadGoods(data::AccountSetRef conn, const QString& code);

// The pinyin short code of a name: PinyinInitials, at most 255 characters.
QString goodsShortCode(const QString& name);

// The next automatic goods code ("S" and five digits) through the data
// module's GetAutoCode; empty with the failure message shown by the caller
// when none comes back (AutoCodeResult::message).
QString nextGoodsCode(data::Tdm& dm, QString* failureMessage = nullptr);

// The checks of the goods dialog, in their order; the first fault is
// returned, nullopt when the record may be saved:
//   empty code "商品编码不能为空。" (SPCODE); empty name "商品名称不能为空。"
//   (SPNAME); no class "该商品所属类别不能为空。" (CLASSID); new only: the
//   code exists (SPCODE, selected); SameSpName: the name exists (SPNAME);
//   SameSpKg and a model/size (规格型号): that model/size exists (SPKG).
// With `autoCode` ticked the code is made at saving, so the code tests are
// skipped. The state drop-down ("使用状态不能为空。") and the question on
// stopping ("是否真的要停用该商品资料？…") belong to the dialog.
std::optional<InputProblem> checkGoods(data::AccountSetRef conn, const Goods& g, EditMode mode,
                                       const Settings& settings, bool autoCode = false);

// Inserts the goods item and returns the code used: a fresh automatic code
// ("S" + five digits, made in the same transaction) when `autoCode`, else
// the trimmed code. Texts are trimmed, prices rounded by ctx.priceFormat,
// limits by ctx.countFormat; INPUTDATE = LASTDATE = now; OPERMAN =
// ctx.operatorName. Throws MasterDataError when no automatic code can be
// made, db::DbError from the database (a duplicate code:
// isUniqueViolation()).
QString insertGoods(data::AccountSetRef conn, const Goods& g, const SaveContext& ctx,
                    bool autoCode = false);

// Saves the changed goods item g.code (every column but INPUTDATE; LASTDATE
// = now, OPERMAN = ctx.operatorName) and, in the same transaction, the
// copies in every stock row of that code (SPNAME, SPKG, SPDW, SPSN,
// SPPINPAI, SPCOLOR). Bill lines keep their values. False when the goods
// item no longer exists (nothing written).
bool updateGoods(data::AccountSetRef conn, const Goods& g, const SaveContext& ctx);

// "修改编码": renames the code in the bill lines, the stock rows and the
// goods row in one transaction (CodeCascade.h).
CodeChangeOutcome changeGoodsCode(data::AccountSetRef conn, const QString& oldCode,
                                  const QString& newCode);

// A goods code is in use when a bill line or a stock row (even with zero
// quantity) holds it.
bool isGoodsInUse(data::AccountSetRef conn, const QString& code);
// Deletes the goods item unless it is in use (test and delete in one
// transaction).
DeleteOutcome deleteGoods(data::AccountSetRef conn, const QString& code);
// The marked rows: deletes each code not in use and lists the others, in
// one transaction (a failure deletes nothing and throws db::DbError).
BatchDeleteResult deleteGoodsBatch(data::AccountSetRef conn, const QStringList& codes);
// "商品编码：" + each refused code followed by "," + " 已经在出入库单据中使用，不能删除。"
QString goodsRefusedMessage(const QStringList& refusedCodes);

// The batch commands of "批量操作", each one transaction over `codes`
// (MarkedRows: codes bound in an IN list; AllRows: one statement per code,
// in order). An empty list changes nothing. Return the rows changed.
int setGoodsInUse(data::AccountSetRef conn, const QStringList& codes, bool inUse, BatchScope scope);
int setGoodsHigh(data::AccountSetRef conn, const QStringList& codes, Money high, BatchScope scope);
int setGoodsLow(data::AccountSetRef conn, const QStringList& codes, Money low, BatchScope scope);
int setGoodsClass(data::AccountSetRef conn, const QStringList& codes, std::int64_t classId,
                  BatchScope scope);

// "生成拼音简码": IMCODE = goodsShortCode(SPNAME) for each code, one
// statement per code in one transaction. Returns the rows changed.
int generateGoodsShortCodes(data::AccountSetRef conn, const QStringList& codes);
// The same for every goods item.
int generateAllGoodsShortCodes(data::AccountSetRef conn);

// ---- the goods page ----

// The search fields of the goods page, in order ("商品编码" SPCODE, …,
// "拼音简码" IMCODE).
const std::vector<SearchField>& goodsSearchFields();
// The search bar's condition over goodsSearchFields().
data::QueryCondition goodsSearchCondition(const QString& column, const QString& text, bool exact);
// The condition the goods page opens "fdSpInfo" with: the class filter or
// search condition, with " AND SpState=true" when "不显示已停用商品" is
// ticked (starting from " WHERE 1=1 " when the condition is empty).
data::QueryCondition goodsListCondition(const data::QueryCondition& filter, bool hideStopped);

// Messages of the goods page and dialog that follow from these rules.
inline const QString kGoodsCodeEmpty = QStringLiteral("商品编码不能为空。");
inline const QString kGoodsNameEmpty = QStringLiteral("商品名称不能为空。");
inline const QString kGoodsClassEmpty = QStringLiteral("该商品所属类别不能为空。");
inline const QString kGoodsStateEmpty = QStringLiteral("使用状态不能为空。");
inline const QString kGoodsCodeExists = QStringLiteral(
    "注：商品编号具有唯一性，不能重复。系统已存在了相同的商品资料编码，请重新录入。");
inline const QString kGoodsNameExists = QStringLiteral("已存在相同商品名称， 不能录入。");
inline const QString kGoodsSpecExists = QStringLiteral("已存在相同商品规格， 不能录入。");
inline const QString kGoodsAskStop =
    QStringLiteral("是否真的要停用该商品资料？停用后将不能在业务单据中使用本商品资料，继续吗？");
inline const QString kGoodsInUse =
    QStringLiteral("该商品已经开始使用，不能删除，如不使用请修改为停用状态。");
inline const QString kGoodsCodeChanged =
    QStringLiteral("编码修改成功，刷新商品资料窗口将会看到已修改的编码。");
inline const QString kGoodsNoRows = QStringLiteral("当前没有商品记录。");

}  // namespace qm::masterdata
