// A new line from the goods, as the goods chooser fills the grid.

#include "engine/bills/BillService.h"
#include "engine/bills/StockPosting.h"
#include "engine/db/Database.h"
#include "engine/db/InList.h"

#include <map>

namespace qm::bills {

namespace {

// The goods and, in the same round trip, what the warehouse holds of them.
const QString kGoodsWithStock = QStringLiteral(
    "SELECT g.SPCODE, g.SPNAME, g.SPKG, g.SPDW, g.SPSN, g.SPPINPAI, g.SPCOLOR, g.SPINPRICE, "
    "g.SPOUTPRICE, g.SPNOTE, s.SPQTY, s.SPPRICE FROM ZLSPINFO g "
    "LEFT JOIN STOCKINFO s ON s.CKNAME = ? AND s.SPCODE = g.SPCODE WHERE g.SPCODE ");

// The line of the current row of a kGoodsWithStock statement.
BillLine lineFromRow(const db::Statement& st, BillKind kind, const NumberFormats& f,
                     const LineFillSettings& s) {
  BillLine l;
  l.spCode = st.text(0).trimmed();
  l.spName = st.text(1).trimmed();
  l.spKg = st.text(2).trimmed();
  l.spDw = st.text(3).trimmed();
  l.spSn = st.text(4).trimmed();
  l.spPinPai = st.text(5).trimmed();
  l.spColor = st.text(6).trimmed();
  const Money inPrice = st.money(7);
  const Money outPrice = st.money(8);
  l.spNote = st.text(9);
  // Every kind but the two purchase kinds sees the warehouse's stock.
  StockLevel stock;
  if (kind != BillKind::JH && kind != BillKind::TH) {
    stock.qty = st.money(10);
    stock.price = st.money(11);
  }

  const Money one = Money::fromInt(1);
  switch (kind) {
    case BillKind::XS:
      l.spPrice = f.asPrice(outPrice);
      l.spQty = one;
      l.jk = one;
      l.jkPrice = l.spPrice;
      l.spInPrice = f.asPrice(stock.price);
      break;
    case BillKind::JH:
      l.spPrice = f.asPrice(inPrice);
      l.spQty = one;
      l.jk = one;
      l.jkPrice = l.spPrice;
      l.spInPrice = inPrice;
      break;
    case BillKind::XT:
    case BillKind::TH:
      l.spPrice = f.asPrice(kind == BillKind::XT ? outPrice : inPrice);
      l.spQty = one;
      l.spMoney = one;  // the grid's column 10 gets "1" until the line is recomputed
      break;
    case BillKind::CK:
      l.spPrice = f.asPrice(s.outPriceInCost ? stock.price : outPrice);
      l.spQty = one;
      break;
    case BillKind::RK:
    case BillKind::DB:
      l.spPrice = f.asPrice(s.inPriceInCost ? stock.price : inPrice);
      l.spQty = one;
      break;
    case BillKind::PD:
      l.spSysQty = stock.qty;  // exact: the difference is booked from it
      break;
  }
  return l;
}

}  // namespace

std::optional<BillLine> lineForGoods(db::Transaction& tx, BillKind kind, const QString& ckName,
                                     const QString& spCode, const NumberFormats& f,
                                     const LineFillSettings& s) {
  auto st = tx.prepare(kGoodsWithStock + QStringLiteral("= ?"));
  st.bind(0, ckName.trimmed()).bind(1, spCode.trimmed()).execute();
  if (!st.next()) return std::nullopt;
  BillLine l = lineFromRow(st, kind, f, s);
  st.close();
  return l;
}

std::vector<std::optional<BillLine>> linesForGoods(db::Transaction& tx, BillKind kind,
                                                   const QString& ckName,
                                                   const QStringList& spCodes,
                                                   const NumberFormats& f,
                                                   const LineFillSettings& s) {
  if (spCodes.size() == 1) return {lineForGoods(tx, kind, ckName, spCodes.front(), f, s)};
  // Every goods item in one statement (a list of up to 256 codes each).
  std::vector<db::Value> codes;
  for (const QString& c : spCodes) codes.emplace_back(c.trimmed());
  std::map<QString, BillLine> found;
  for (const db::InList& in : db::inLists(codes)) {
    auto st = tx.prepare(kGoodsWithStock + QStringLiteral("IN (%1)").arg(in.markers));
    st.bind(0, ckName.trimmed());
    for (size_t i = 0; i < in.values.size(); ++i) st.bind(static_cast<int>(i) + 1, in.values[i]);
    st.execute();
    while (st.next()) found.emplace(st.text(0).trimmed(), lineFromRow(st, kind, f, s));
  }
  std::vector<std::optional<BillLine>> lines;
  for (const QString& c : spCodes) {
    const auto it = found.find(c.trimmed());
    lines.push_back(it == found.end() ? std::nullopt : std::optional<BillLine>(it->second));
  }
  return lines;
}

}  // namespace qm::bills
