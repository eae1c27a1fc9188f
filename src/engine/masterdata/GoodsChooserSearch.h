#pragma once
// The goods chooser's rules (TfrmSelectSp): what it offers (goods in use only), its
// search over code, name, model/size (规格型号), barcode, pinyin initials, note,
// brand and colour, the price columns each bill type shows, and the stock of
// a goods item in the caller's warehouse (FCKName).
//
// Usage:
//   dm.openQuery("fdSelectSP", goodsChooserSearch(typedText));
//   dm.openQuery("fdSelectSP", goodsChooserCondition(tree, selectedClassId));

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/common/Money.h"
#include "engine/data/AccountSetRef.h"
#include "engine/data/NamedQueries.h"
#include "engine/db/Database.h"
#include "engine/masterdata/ClassTrees.h"
#include "engine/masterdata/Goods.h"

namespace qm::masterdata {

// The named query of the chooser.
inline const QString kGoodsChooserQuery = QStringLiteral("fdSelectSP");

// " WHERE SpState=TRUE " and, for a class other than the root (0),
// " AND CLASSID IN (…)" over the class and its descendants.
data::QueryCondition goodsChooserCondition(const ClassTree& tree, std::int64_t classId = 0);
// " WHERE SpState=TRUE " + " AND (SpCode LIKE :key OR SpName LIKE :key OR
// SpKg LIKE :key OR SpSn LIKE :key OR UPPER(IMCode) LIKE UPPER(:key) OR
// SpNote LIKE :key OR SpPinPai LIKE :key OR SpColor LIKE :key)" with the
// trimmed text between "%" bound as :key. An empty text gives the whole
// list of goods in use. The class filter is not combined with the search.
data::QueryCondition goodsChooserSearch(const QString& text);
// The same search as the chooser runs it: the goods whose texts may hold
// the text are found in the goods search table (data/GoodsSearchTable.h)
// and read by their codes, the condition above applied to them, so it gives
// the same rows at a fraction of the cost; with many candidates, or in an
// account set without that table, it is the condition above.
data::QueryCondition goodsChooserSearch(data::AccountSetRef conn, const QString& text);

// The search run through the engine, for callers without a model (a bill's
// barcode scan, tools, the benchmark): the goods offered for the text, in
// the database's order.
std::vector<Goods> searchGoodsForChooser(data::AccountSetRef conn, const QString& text);

// Which price column the chooser shows for a bill type: "预设入库价" for
// JH, RK, PD, DB, SC, LT, TH and LR; "预设出库价" for XS, CK and XT; neither
// for any other code (report filters pass "").
struct ChooserPriceColumns {
  bool inPrice = false;
  bool outPrice = false;
};
ChooserPriceColumns goodsChooserPriceColumns(const QString& billType);

// The quantity of the goods item in the warehouse (STOCKINFO.SPQTY), or
// nullopt without a stock row (the chooser shows "0").
std::optional<Money> goodsStockIn(data::AccountSetRef conn, const QString& warehouse,
                                  const QString& code);

inline const QString kGoodsChooserHint =
    QStringLiteral("输入编码、名称、规格、条码、拼音码等关键字按回车键搜索");
inline const QString kGoodsChooserNoRows = QStringLiteral("没有商品信息。");
inline const QString kGoodsChooserStockLabel = QStringLiteral("当前仓库该商品库存数量：");

}  // namespace qm::masterdata
