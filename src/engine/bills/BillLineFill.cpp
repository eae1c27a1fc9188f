// A new line from the goods, as the goods chooser fills the grid.

#include "engine/bills/BillService.h"
#include "engine/bills/StockPosting.h"
#include "engine/db/Database.h"

namespace qm::bills {

std::optional<BillLine> lineForGoods(db::Transaction& tx, BillKind kind, const QString& ckName,
                                     const QString& spCode, const NumberFormats& f,
                                     const LineFillSettings& s) {
  // The goods and, in the same round trip, what the warehouse holds of it.
  auto st = tx.prepare(QStringLiteral(
      "SELECT g.SPCODE, g.SPNAME, g.SPKG, g.SPDW, g.SPSN, g.SPPINPAI, g.SPCOLOR, g.SPINPRICE, "
      "g.SPOUTPRICE, g.SPNOTE, s.SPQTY, s.SPPRICE FROM ZLSPINFO g "
      "LEFT JOIN STOCKINFO s ON s.CKNAME = ? AND s.SPCODE = g.SPCODE WHERE g.SPCODE = ?"));
  st.bind(0, ckName.trimmed()).bind(1, spCode.trimmed()).execute();
  if (!st.next()) return std::nullopt;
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
  st.close();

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

}  // namespace qm::bills
