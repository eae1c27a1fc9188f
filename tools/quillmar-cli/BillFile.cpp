/*
 * Turns a JSON array of bills into checked bills for the command-line tool. readBillFile creates a
 * BillReader on a caller's transaction. For each bill object the reader fills a header and lines,
 * looking up the trading unit and goods in the database, recomputes totals the way the form does,
 * and runs CheckBillInput, renaming its columns to the file's keys. Numbers are read exactly by
 * exactNumber through readFileNumber. Every fault records its 1-based bill and line, and a single
 * fault anywhere empties the bill list, so a file is taken whole or not at all.
 */
#include "BillFile.h"

#include <QRegularExpression>
#include <set>

#include "engine/bills/BillChecks.h"
#include "engine/bills/BillService.h"
#include "engine/db/Database.h"

namespace qm::cli {

using namespace qm::bills;

QString FileFault::text() const {
  return QStringLiteral("bill %1, line %2, %3: %4").arg(bill).arg(line).arg(field, message);
}

namespace {

const QString kNotANumber = QStringLiteral("不是数字 / not a number: %1");
const QString kOutOfRange = QStringLiteral("超出范围 / out of range: %1");
const QString kTooManyDecimals = QStringLiteral("小数多于四位 / more than 4 decimals: %1");
const QString kAmountOutOfRange = QStringLiteral("金额超出范围 / the amount is out of range");
const QString kTotalOutOfRange =
    QStringLiteral("单据金额超出范围 / the bill's total is out of range");

enum class NumberFault { None, NotANumber, OutOfRange, TooManyDecimals };

// A number as the file writes it, read exactly: a JSON number (exponents
// included, "1e2", "2.5E-3") or a string holding one ("1,234.50" and a
// currency sign too, as the grid reads them; other text is not a number). A value that needs more
// than four decimals is refused, not rounded; one past the range of the money columns is out of
// range.
std::optional<Money> exactNumber(const QString& in, NumberFault* fault) {
  *fault = NumberFault::None;
  const QString text = in.trimmed();
  // Captures the sign, integer digits, fraction digits and exponent. "." or "+" also match, so the
  // empty-digits check below rejects them.
  static const QRegularExpression plain(
      QStringLiteral("^([+-]?)([0-9]*)(?:\\.([0-9]*))?(?:[eE]([+-]?[0-9]+))?$"));
  QRegularExpressionMatch m = plain.match(text);
  if (!m.hasMatch()) {
    // Thousands separators and a currency sign, as the grid reads them.
    QString bare = text;
    // The signs are removed wherever they stand. A comma is removed only between two digits, so
    // "$1,234.50" becomes "1234.50", while "1,,2" still fails.
    for (const QChar sign : {QChar(0xFFE5), QChar(0x00A5), QChar(u'$')}) bare.remove(sign);
    static const QRegularExpression separators(QStringLiteral("(?<=[0-9]),(?=[0-9])"));
    bare.remove(separators);
    m = plain.match(bare);
    if (!m.hasMatch()) {
      *fault = NumberFault::NotANumber;
      return std::nullopt;
    }
  }
  // Integer and fraction digits are joined. With places = fraction length − exponent, "2.5E-3"
  // gives digits "25" and places 1 + 3 = 4, so 0.0025. "1e2" gives places −2.
  QString digits = m.captured(2) + m.captured(3);
  if (digits.isEmpty()) {
    *fault = NumberFault::NotANumber;
    return std::nullopt;
  }
  // value = digits × 10^-places
  bool ok = true;
  const qlonglong exponent = m.captured(4).isEmpty() ? 0 : m.captured(4).toLongLong(&ok);
  if (!ok || exponent > 100 || exponent < -100) {
    // Such exponents are nonsense for an amount: zero digits aside, far
    // out of range or far past four decimals.
    *fault = exponent > 0 ? NumberFault::OutOfRange : NumberFault::TooManyDecimals;
    // An all-zero mantissa with a huge exponent, such as "0e999", is simply zero.
    if (QString(digits).remove(QLatin1Char('0')).isEmpty()) {
      *fault = NumberFault::None;
      return Money();
    }
    return std::nullopt;
  }
  int places = m.captured(3).size() - static_cast<int>(exponent);
  // Trailing zeros don't count as decimals: "1.50000" becomes digits "15" with 1 place, so it
  // passes the decimals check.
  while (places > 0 && digits.endsWith(QLatin1Char('0'))) {
    digits.chop(1);
    --places;
  }
  if (places > Money::kDecimals) {
    *fault = NumberFault::TooManyDecimals;
    return std::nullopt;
  }
  // A negative place count adds zeros: "1e2" becomes "100" with 0 places.
  if (places < 0) {
    digits += QString(-places, QLatin1Char('0'));
    places = 0;
  }
  // Pads with zeros so at least one integer digit exists: "25" with 4 places becomes "00025",
  // which reads as 0.0025. Leading zeros beyond that one digit are then removed.
  if (digits.size() <= places)
    digits = QString(places + 1 - digits.size(), QLatin1Char('0')) + digits;
  while (digits.startsWith(QLatin1Char('0')) && digits.size() > places + 1) digits.remove(0, 1);
  // More than 18 integer digits is refused before Money::parse sees it.
  if (digits.size() - places > 18) {
    *fault = NumberFault::OutOfRange;
    return std::nullopt;
  }
  // Rebuilds a plain decimal such as "-0.0025" from the sign, integer part and fraction part.
  const QString normal = m.captured(1) + digits.left(digits.size() - places) +
                         (places ? QStringLiteral(".") + digits.right(places) : QString());
  std::optional<Money> v = Money::parse(normal);
  // Any value Money::parse rejects here is reported as out of range.
  if (!v) *fault = NumberFault::OutOfRange;
  return v;
}
const QString kNotAText = QStringLiteral("应为文字 / must be a text");

// The file's name of a column the checks report.
QString fieldOfColumn(const QString& column, BillKind kind) {
  static const std::vector<std::pair<const char*, const char*>> map = {
      {"BILLCODE", "code"},       {"BILLMAN", "handler"},  {"CUSCODE", "unit"},
      {"INOUTTYPE", "inouttype"}, {"CKNAME", "warehouse"}, {"INCK", "to"},
      {"OUTCK", "from"},          {"SPCODE", "goods"},     {"SPNAME", "goods"},
      {"SPPRICE", "price"},       {"SPQTY", "qty"},        {"JK", "discount"},
      {"JKPRICE", "price"},       {"SPMONEY", "amount"},   {"SPSYSQTY", "goods"},
      {"SPPDQTY", "qty"},         {"YHMONEY", "discount"}, {"BILLNOTE", "note"},
      {"SPNOTE", "note"},         {"CUSNAME", "unit"}};
  if (kind == BillKind::PD && column == QLatin1String("SPQTY")) return QStringLiteral("qty");
  for (const auto& [c, f] : map)
    if (column == QLatin1String(c)) return QString::fromLatin1(f);
  return column.toLower();
}

// Writes faults and finished bills straight into the caller's result. bill_ is the 1-based number
// of the bill being read; fault() stamps it on each fault.
class BillReader {
 public:
  BillReader(db::Transaction& tx, const BillFileOptions& o, BillFileResult& r)
      : tx_(tx), o_(o), r_(r) {}

  // A non-array is one file fault and nothing is read. An empty array is also a fault, and its
  // loop reads nothing.
  void read(const JsonValue& doc) {
    if (doc.type != JsonValue::Type::Array) {
      r_.faults.push_back({0, 0, QStringLiteral("file"),
                           QStringLiteral("应为单据的数组 / must be an array of bills")});
      return;
    }
    if (doc.items.empty())
      r_.faults.push_back({0, 0, QStringLiteral("file"),
                           QStringLiteral("文件中没有单据 / the file holds no bill")});
    for (size_t i = 0; i < doc.items.size(); ++i) readBill(static_cast<int>(i) + 1, doc.items[i]);
  }

 private:
  db::Transaction& tx_;
  const BillFileOptions& o_;
  BillFileResult& r_;
  int bill_ = 0;

  void fault(int line, const QString& field, const QString& message) {
    r_.faults.push_back({bill_, line, field, message});
  }

  // A text member; empty when absent or null.
  QString text(const JsonValue& obj, const char* key, int line = 0) {
    const JsonValue* v = obj.member(QString::fromLatin1(key));
    if (!v || v->isNull()) return {};
    if (v->type == JsonValue::Type::String) return v->text.trimmed();
    if (v->type == JsonValue::Type::Number) return v->text;
    fault(line, QString::fromLatin1(key), kNotAText);
    return {};
  }

  // A number member: nullopt when absent, null or blank; a fault when it is
  // not a number.
  std::optional<Money> number(const JsonValue& obj, const char* key, int line = 0) {
    const JsonValue* v = obj.member(QString::fromLatin1(key));
    if (!v || v->isNull()) return std::nullopt;
    if (v->type != JsonValue::Type::Number && v->type != JsonValue::Type::String) {
      fault(line, QString::fromLatin1(key), kNotANumber.arg(QStringLiteral("?")));
      return std::nullopt;
    }
    if (v->type == JsonValue::Type::String && v->text.trimmed().isEmpty()) return std::nullopt;
    QString why;
    const std::optional<Money> m = readFileNumber(v->text, &why);
    if (!m) fault(line, QString::fromLatin1(key), why);
    return m;
  }

  // Each unknown key is its own fault, but reading continues.
  void unknownKeys(const JsonValue& obj, const QStringList& known, int line) {
    for (const auto& m : obj.members)
      if (!known.contains(m.first))
        fault(line, m.first, QStringLiteral("未知的字段 / unknown field"));
  }

  // An unknown kind ends the bill right away, since the kind decides which fields and layout
  // apply. Faults from here on count against this bill, from faultsBefore on.
  void readBill(int index, const JsonValue& obj) {
    bill_ = index;
    if (obj.type != JsonValue::Type::Object) {
      fault(0, QStringLiteral("bill"), QStringLiteral("应为对象 / must be an object"));
      return;
    }
    unknownKeys(obj,
                {"kind", "date", "handler", "unit", "warehouse", "from", "to", "inouttype", "note",
                 "discount", "lines"},
                0);
    const QString kindText = text(obj, "kind");
    const std::optional<BillKind> kind = billKindFromCode(kindText);
    if (!kind) {
      fault(0, QStringLiteral("kind"),
            QStringLiteral("未知的单据类型 / unknown kind \"%1\" (XS XT JH TH RK CK DB PD)")
                .arg(kindText));
      return;
    }
    const BillKindInfo& info = billKindInfo(*kind);
    const size_t faultsBefore = r_.faults.size();
    Bill b;
    BillHeader& h = b.header;
    h.kind = *kind;
    // A placeholder code. The BillCode fault from the checks is skipped below.
    h.billCode = QStringLiteral("-");  // the code is given when the bill is saved
    const QString date = text(obj, "date");
    // A missing date means today. An unreadable date is a fault, and the date stays invalid.
    h.dDate = date.isEmpty() ? QDate::currentDate()
                             : QDate::fromString(date, QStringLiteral("yyyy-MM-dd"));
    if (!h.dDate.isValid())
      fault(0, QStringLiteral("date"),
            QStringLiteral("日期应为 yyyy-MM-dd / date must be yyyy-MM-dd: %1").arg(date));
    h.billMan = text(obj, "handler");
    h.billNote = text(obj, "note");
    h.inOutType = text(obj, "inouttype");
    // A transfer names its source as "from" and its destination as "to". "warehouse" on a transfer
    // is a fault even though the text is ignored.
    if (*kind == BillKind::DB) {
      h.outCk = text(obj, "from");
      h.inCk = text(obj, "to");
      if (obj.member(QStringLiteral("warehouse")))
        fault(0, QStringLiteral("warehouse"),
              QStringLiteral("调货单用 from 和 to / a transfer names from and to"));
    } else {
      h.ckName = text(obj, "warehouse");
    }
    const QString unit = text(obj, "unit");
    if (!unit.isEmpty()) {
      // A unit is only accepted on kinds whose partner rule allows one.
      if (info.partner == PartnerRule::None)
        fault(0, QStringLiteral("unit"),
              QStringLiteral("该单据没有往来单位 / this kind has no trading unit"));
      else
        fillPartner(h, unit);
    }
    const std::optional<Money> discount = number(obj, "discount");
    if (discount) {
      if (info.hasDiscountAmount)
        h.yhMoney = *discount;
      else
        fault(0, QStringLiteral("discount"),
              QStringLiteral("该单据没有优惠金额 / this kind has no discount amount"));
    }

    const JsonValue* lines = obj.member(QStringLiteral("lines"));
    // A "lines" value that is not an array is reported and then treated as absent.
    if (lines && lines->type != JsonValue::Type::Array) {
      fault(0, QStringLiteral("lines"), QStringLiteral("应为数组 / must be an array"));
      lines = nullptr;
    }
    // Over 200 lines is a fault, but every line is still read, so its own faults are reported too.
    if (lines && lines->items.size() > 200)
      fault(0, QStringLiteral("lines"),
            QStringLiteral("一张单据最多 200 行 / at most 200 lines a bill"));
    if (lines)
      for (size_t j = 0; j < lines->items.size(); ++j)
        b.lines.push_back(readLine(h, static_cast<int>(j) + 1, lines->items[j]));

    // recalcTotals or setDiscountAmount can throw MoneyError when a total leaves the money range.
    // That becomes one header fault.
    try {
      recalcTotals(b, o_.formats);
      if (info.hasDiscountAmount) setDiscountAmount(b, h.yhMoney, o_.formats);
    } catch (const MoneyError&) {
      fault(0, QStringLiteral("lines"), kTotalOutOfRange);
    }

    // The checks of the form (the code is not the file's to give). A line
    // the file already got wrong, or whose goods are unknown, is reported
    // once, not again as incomplete.
    std::set<int> reported;
    // Lines that already have a fault from this bill are collected, so the checks don't report
    // them a second time.
    for (size_t k = faultsBefore; k < r_.faults.size(); ++k)
      if (r_.faults[k].line > 0) reported.insert(r_.faults[k].line);
    const std::vector<BillFault> checks = CheckBillInput(tx_, b);
    std::set<int> unknownGoods;
    // An unknown goods code already explains an incomplete line, so that line's Lines fault is
    // dropped.
    for (const BillFault& f : checks)
      if (f.field == BillField::Goods) unknownGoods.insert(f.line);
    for (const BillFault& f : checks) {
      if (f.field == BillField::BillCode) continue;
      if (f.line > 0 && reported.count(f.line)) continue;
      if (f.field == BillField::Lines && unknownGoods.count(f.line)) continue;
      fault(f.line, fieldOfColumn(f.column, *kind), f.message);
    }
    // The bill is kept only if it added no fault at all.
    if (r_.faults.size() == faultsBefore) r_.bills.push_back(std::move(b));
  }

  void fillPartner(BillHeader& h, const QString& code) {
    // The code is kept even when no unit matches. The name, address, phone and contact person then
    // stay empty.
    h.cusCode = code;
    auto st = tx_.prepare(QStringLiteral(
        "SELECT CUSNAME, CUSADDR, CUSPHONE, CUSMAN FROM ZLCUSTOM WHERE CUSCODE = ?"));
    st.bind(0, code).execute();
    if (st.next()) {
      h.cusName = st.text(0).trimmed();
      h.cusAddr = st.text(1).trimmed();
      h.cusPhone = st.text(2).trimmed();
      h.cusMan = st.text(3).trimmed();
    }
  }

  BillLine readLine(const BillHeader& h, int n, const JsonValue& obj) {
    BillLine l;
    l.sh = n;
    if (obj.type != JsonValue::Type::Object) {
      fault(n, QStringLiteral("line"), QStringLiteral("应为对象 / must be an object"));
      // "?" stands in for the code and name so the line doesn't also count as blank.
      l.spCode = l.spName = QStringLiteral("?");
      return l;
    }
    unknownKeys(obj, {"goods", "qty", "price", "discount", "amount", "note"}, n);
    const QString goods = text(obj, "goods", n);
    if (goods.isEmpty()) {
      // A line without goods counts as a filled but incomplete line here:
      // in a file it is a mistake, not an empty grid row.
      fault(n, QStringLiteral("goods"), QStringLiteral("缺少商品编码 / the goods code is missing"));
      l.spCode = l.spName = QStringLiteral("?");
      return l;
    }
    // A transfer looks up goods in its source warehouse; other kinds use their own warehouse.
    const QString ck = h.kind == BillKind::DB ? h.outCk : h.ckName;
    if (std::optional<BillLine> filled = lineForGoods(tx_, h.kind, ck, goods, o_.formats, o_.fill))
      l = *filled;
    else
      l.spCode = l.spName = goods;  // reported as unknown goods by the checks
    // lineForGoods returns a whole line, so the line number is set again afterwards.
    l.sh = n;
    l.spSn = l.spSn.trimmed();

    const LineLayout layout = billKindInfo(h.kind).layout;
    const std::optional<Money> qty = number(obj, "qty", n);
    const std::optional<Money> price = number(obj, "price", n);
    const std::optional<Money> jk = number(obj, "discount", n);
    const std::optional<Money> amount = number(obj, "amount", n);
    const JsonValue* note = obj.member(QStringLiteral("note"));
    if (note && !note->isNull()) l.spNote = text(obj, "note", n);

    // A stocktake takes only the counted qty, moved to spPdQty with spQty cleared. Each price,
    // discount or amount key present is one fault.
    if (layout == LineLayout::Stocktake) {
      for (const char* k : {"price", "discount", "amount"})
        if (obj.member(QString::fromLatin1(k)))
          fault(n, QString::fromLatin1(k),
                QStringLiteral("盘点单只有数量 / a stocktake line has only qty"));
      l.spPdQty = qty;
      l.spQty.reset();
      compute(l, h.kind, n, false);
      return l;
    }
    if (jk && layout != LineLayout::Trading)
      fault(n, QStringLiteral("discount"),
            QStringLiteral("该单据没有折扣 / this kind has no discount"));
    l.spQty = qty;
    if (price) l.spPrice = *price;
    if (layout == LineLayout::Trading) {
      // With no discount given, a trading line gets a factor of 1, and its discounted price starts
      // equal to the price.
      l.jk = jk ? jk : std::optional<Money>(Money::fromInt(1));
      l.jkPrice = l.spPrice;
    }
    l.spMoney = amount;
    // Whether an amount was typed is passed on, so recalcLine knows the amount came from the file.
    compute(l, h.kind, n, amount.has_value());
    return l;
  }

  // The line as the form computes it; a product past the range is the
  // line's fault (its amount left as given, so that the line is not
  // reported again as incomplete).
  void compute(BillLine& l, BillKind kind, int n, bool amountTyped) {
    // Works on a copy, so when MoneyError is thrown the line keeps its values as read.
    BillLine computed = l;
    try {
      recalcLine(computed, kind, o_.formats, amountTyped);
      (void)computed.spInMoney();
      l = computed;
    } catch (const MoneyError&) {
      fault(n, QStringLiteral("amount"), kAmountOutOfRange);
    }
  }
};

}  // namespace

// `fault` is written only when reading fails, and the message quotes the raw text.
std::optional<Money> readFileNumber(const QString& text, QString* fault) {
  NumberFault why = NumberFault::None;
  const std::optional<Money> m = exactNumber(text, &why);
  switch (why) {
    case NumberFault::None:
      break;
    case NumberFault::NotANumber:
      *fault = kNotANumber.arg(text);
      break;
    case NumberFault::OutOfRange:
      *fault = kOutOfRange.arg(text);
      break;
    case NumberFault::TooManyDecimals:
      *fault = kTooManyDecimals.arg(text);
      break;
  }
  return m;
}

BillFileResult readBillFile(db::Transaction& tx, const JsonValue& doc, const BillFileOptions& o) {
  BillFileResult r;
  BillReader(tx, o, r).read(doc);
  // Any fault in any bill drops every bill, not just the faulty ones.
  if (!r.faults.empty()) r.bills.clear();
  return r;
}

}  // namespace qm::cli
