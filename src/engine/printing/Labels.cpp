/*
 * Prepares the data for goods barcode labels. labelRowsForGoods reads each requested goods record
 * from ZLSPINFO into a LabelRow with its copy count. labelStream expands those rows into a dataset
 * with one row per printed label. parseLabelCopies and labelCopiesFault check the copy count a
 * user types and word the error for it.
 */
#include "engine/printing/Labels.h"

#include <QRegularExpression>

#include "engine/db/Database.h"
#include "engine/printing/PrintData.h"

namespace qm::printing {

// This order is also the value order of each row in labelStream, so a new column needs its value
// in the same position there.
QStringList labelColumns() {
  return {QStringLiteral("SpCode"),   QStringLiteral("SpName"),  QStringLiteral("SpKg"),
          QStringLiteral("SpPinPai"), QStringLiteral("SpColor"), QStringLiteral("SpDW"),
          QStringLiteral("SpSN"),     QStringLiteral("SpOutPrice"), QStringLiteral("SpNote"),
          QStringLiteral("SpPrintQty")};
}

ReportDataset labelStream(const std::vector<LabelRow>& list) {
  ReportDataset ds;
  // Column names are upper-cased, as in the default label template's 从表.SPNAME-style expressions.
  for (const QString& c : labelColumns()) ds.columns << c.toUpper();
  for (const LabelRow& r : list) {
    // Each copy is a full row that repeats the record and the count. A count of 0 or less yields
    // no rows; two goods with 3 and 2 copies give 5 rows.
    for (int i = 0; i < r.spPrintQty; ++i)
      ds.rows.push_back({r.spCode, r.spName, r.spKg, r.spPinPai, r.spColor, r.spDW, r.spSN,
                         r.spOutPrice, r.spNote, static_cast<std::int64_t>(r.spPrintQty)});
  }
  return ds;
}

std::optional<int> parseLabelCopies(const QString& text) {
  // Accepts only blanks, an optional '+' and 1 to 9 digits, so the value fits an int before the
  // limit check. "0" passes; "-1", "1.5" and "" fail.
  static const QRegularExpression digits(QStringLiteral("^\\s*\\+?(\\d{1,9})\\s*$"));
  const QRegularExpressionMatch m = digits.match(text);
  if (!m.hasMatch()) return std::nullopt;
  const int n = m.captured(1).toInt();
  if (n > kMaxLabelCopies) return std::nullopt;
  return n;
}

// The user's text is cut to 20 characters in the message.
QString labelCopiesFault(int row, const QString& text) {
  return QStringLiteral("第%1行的打印份数“%2”不是0到%3之间的整数。")
      .arg(row)
      .arg(text.left(20))
      .arg(kMaxLabelCopies);
}

std::vector<LabelRow> labelRowsForGoods(data::AccountSetRef conn,
                                        const std::vector<LabelRequest>& wanted) {
  std::vector<LabelRow> rows;
  db::TxOptions opts = conn.connection().defaultTxOptions();
  opts.readOnly = true;
  // One read-only transaction and one prepared statement serve every request; each code is trimmed
  // before lookup.
  db::Transaction tx(conn.connection(), opts);
  db::Statement st = tx.prepare(QStringLiteral(
      "SELECT SPCODE, SPNAME, SPKG, SPPINPAI, SPCOLOR, SPDW, SPSN, SPOUTPRICE, SPNOTE "
      "FROM ZLSPINFO WHERE SPCODE = ?"));
  for (const LabelRequest& w : wanted) {
    st.bind(0, w.code.trimmed()).execute();
    // An unknown code throws before the commit, so the call returns no rows at all.
    if (!st.next()) throw PrintError(QStringLiteral("商品“%1”不存在。").arg(w.code.trimmed()));
    LabelRow r;
    r.spCode = st.text(0);
    r.spName = st.text(1);
    r.spKg = st.text(2);
    r.spPinPai = st.text(3);
    r.spColor = st.text(4);
    r.spDW = st.text(5);
    r.spSN = st.text(6);
    // A NULL sale price becomes a default Money.
    r.spOutPrice = st.isNull(7) ? Money() : st.money(7);
    r.spNote = st.text(8);
    r.spPrintQty = w.copies;
    // Closed so that the statement can be bound and executed again for the next code.
    st.close();
    // Goods whose barcode is blank or only spaces are refused before any row is returned.
    if (r.spSN.trimmed().isEmpty())
      throw PrintError(QStringLiteral("商品“%1”没有条形码，不能打印条码标签。").arg(r.spCode));
    rows.push_back(r);
  }
  tx.commit();
  return rows;
}

}  // namespace qm::printing
