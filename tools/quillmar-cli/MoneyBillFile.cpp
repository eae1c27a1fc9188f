/*
 * Turns one receipt or payment object of a bill file into a finance::MoneyBill, gathering faults
 * instead of stopping at the first. readMoneyBill makes a MoneyBillReader bound to the
 * transaction, the bill's index, the number formats and the shared result. read fills the header,
 * looking up unit and account names. It then reads each line, with the amounts of the open bill it
 * names, and runs the receipt form's checks and the offered-bill check, dropping repeats for lines
 * already faulted. A fault records the bill index, the line (0 for the header) and the file's
 * field name. The bill is appended only when this read added no fault.
 */
#include "MoneyBillFile.h"

#include "engine/finance/MoneyBillChecks.h"
#include "engine/finance/OpenBills.h"

namespace qm::cli {

using namespace qm::finance;

namespace {

// Maps a column named in a check fault back to the file's field name, and lower-cases any column
// not in the table. CUSCODE gives "unit", and NOTE gives "note".
QString fieldOfColumn(const QString& column) {
  static const std::vector<std::pair<const char*, const char*>> map = {
      {"BILLMAN", "handler"}, {"CUSCODE", "unit"},     {"BANKCODE", "account"},
      {"YSYF", "prepaid"},    {"BUSBILLCODE", "bill"}, {"GETEDMONEY", "amount"}};
  for (const auto& [c, f] : map)
    if (column == QLatin1String(c)) return QString::fromLatin1(f);
  return column.toLower();
}

class MoneyBillReader {
 public:
  MoneyBillReader(db::Transaction& tx, int index, const bills::NumberFormats& f,
                  MoneyBillFileResult& r)
      : tx_(tx), index_(index), f_(f), r_(r) {}

  void read(const JsonValue& obj) {
    // Faults of earlier bills already sit in r_.faults, so this bill's faults are the ones past
    // index before.
    const size_t before = r_.faults.size();
    unknownKeys(obj, {"kind", "date", "handler", "unit", "account", "prepaid", "note", "lines"}, 0);
    MoneyBill b;
    MoneyBillHeader& h = b.header;
    // Dereferences the kind without checking it, so the object must already have passed
    // isMoneyBillObject.
    h.kind = *moneyBillKindFromCode(text(obj, "kind"));
    h.billCode = QStringLiteral("-");  // given when the bill is saved
    const QString date = text(obj, "date");
    // A missing date means today. A date in another form leaves dDate invalid and records a fault.
    h.dDate = date.isEmpty() ? QDate::currentDate()
                             : QDate::fromString(date, QStringLiteral("yyyy-MM-dd"));
    if (!h.dDate.isValid())
      fault(0, QStringLiteral("date"),
            QStringLiteral("日期应为 yyyy-MM-dd / date must be yyyy-MM-dd: %1").arg(date));
    h.billMan = text(obj, "handler");
    h.billNote = text(obj, "note");
    h.cusCode = text(obj, "unit");
    if (!h.cusCode.isEmpty())
      h.cusName = lookup("SELECT CUSNAME FROM ZLCUSTOM WHERE CUSCODE = ?", h.cusCode);
    h.bankCode = text(obj, "account");
    if (!h.bankCode.isEmpty())
      h.bankName = lookup("SELECT BANKNAME FROM ZLBANK WHERE BANKCODE = ?", h.bankCode);
    // An absent or null prepaid flag leaves h.ysyf as it was. Any non-boolean value is a fault.
    if (const JsonValue* p = obj.member(QStringLiteral("prepaid")); p && !p->isNull()) {
      if (p->type == JsonValue::Type::Bool)
        h.ysyf = p->boolean;
      else
        fault(0, QStringLiteral("prepaid"),
              QStringLiteral("应为 true 或 false / must be true or false"));
    }

    const JsonValue* lines = obj.member(QStringLiteral("lines"));
    // A lines value that is not an array is faulted and then treated as no lines. More than 200
    // lines is faulted, but every line is still read so that its own faults are reported too.
    if (lines && lines->type != JsonValue::Type::Array) {
      fault(0, QStringLiteral("lines"), QStringLiteral("应为数组 / must be an array"));
      lines = nullptr;
    }
    if (lines && lines->items.size() > 200)
      fault(0, QStringLiteral("lines"),
            QStringLiteral("一张单据最多 200 行 / at most 200 lines a bill"));
    if (lines)
      for (size_t j = 0; j < lines->items.size(); ++j)
        b.lines.push_back(readLine(h, static_cast<int>(j) + 1, lines->items[j]));

    // The form's checks (the code is not the file's to give), then what the
    // chooser would have offered. A line the file got wrong is reported once.
    std::vector<int> reported;
    // Collects the line numbers already faulted in this read, since the form's checks would often
    // report those same lines again.
    for (size_t k = before; k < r_.faults.size(); ++k)
      if (r_.faults[k].line > 0) reported.push_back(r_.faults[k].line);
    auto isReported = [&](int line) {
      return line > 0 && std::find(reported.begin(), reported.end(), line) != reported.end();
    };
    // The checks run even when reading already found faults, so one pass reports everything the
    // file got wrong.
    std::vector<MoneyBillFault> checks = CheckMoneyBillInput(tx_, b, f_);
    const std::vector<MoneyBillFault> offered = checkSettledBillsOffered(tx_, b);
    std::vector<int> notOffered;
    for (const MoneyBillFault& c : offered) notOffered.push_back(c.line);
    for (const MoneyBillFault& c : checks) {
      // A BillCode fault is skipped because the file does not supply the code.
      if (c.field == MoneyBillField::BillCode || isReported(c.line)) continue;
      // A line whose bill is not offered lacks the bill's amounts: its own
      // fault says why.
      if (c.line > 0 &&
          std::find(notOffered.begin(), notOffered.end(), c.line) != notOffered.end() &&
          c.message == kMsgMoneyLinesIncomplete)
        continue;
      fault(c.line,
            c.field == MoneyBillField::Lines && c.line == 0 ? QStringLiteral("lines")
                                                            : fieldOfColumn(c.column),
            c.message);
    }
    for (const MoneyBillFault& c : offered)
      if (!isReported(c.line)) fault(c.line, fieldOfColumn(c.column), c.message);
    // The bill is kept only when this read added no fault of any kind.
    if (r_.faults.size() == before) r_.bills.push_back(std::move(b));
  }

 private:
  db::Transaction& tx_;
  int index_;
  const bills::NumberFormats& f_;
  MoneyBillFileResult& r_;

  void fault(int line, const QString& field, const QString& message) {
    r_.faults.push_back({index_, line, field, message});
  }

  // Binds the code as a query parameter and returns the single value as trimmed text.
  QString lookup(const char* sql, const QString& code) {
    return db::valueToText(tx_.scalar(QString::fromLatin1(sql), {code})).trimmed();
  }

  void unknownKeys(const JsonValue& obj, const QStringList& known, int line) {
    for (const auto& m : obj.members)
      if (!known.contains(m.first))
        fault(line, m.first, QStringLiteral("未知的字段 / unknown field"));
  }

  // Strings come back trimmed and numbers as written. An absent or null key gives an empty string.
  // Any other type records a fault under the key and also gives an empty string.
  QString text(const JsonValue& obj, const char* key, int line = 0) {
    const JsonValue* v = obj.member(QString::fromLatin1(key));
    if (!v || v->isNull()) return {};
    if (v->type == JsonValue::Type::String) return v->text.trimmed();
    if (v->type == JsonValue::Type::Number) return v->text;
    fault(line, QString::fromLatin1(key), QStringLiteral("应为文字 / must be a text"));
    return {};
  }

  // sh is the 1-based place of the line in the file. The two early returns still yield a line,
  // with "?" standing as its bill code.
  MoneyBillLine readLine(const MoneyBillHeader& h, int n, const JsonValue& obj) {
    MoneyBillLine l;
    l.sh = n;
    if (obj.type != JsonValue::Type::Object) {
      fault(n, QStringLiteral("line"), QStringLiteral("应为对象 / must be an object"));
      l.busBillCode = QStringLiteral("?");
      return l;
    }
    unknownKeys(obj, {"bill", "amount", "note"}, n);
    l.busBillCode = text(obj, "bill", n);
    l.note = text(obj, "note", n);
    if (l.busBillCode.isEmpty()) {
      fault(n, QStringLiteral("bill"), QStringLiteral("缺少单据编号 / the bill code is missing"));
      l.busBillCode = QStringLiteral("?");
      return l;
    }
    // Open-bill amounts are filled in only when the header names a unit and findOpenBill finds the
    // bill for that unit and kind.
    if (!h.cusCode.isEmpty())
      if (const std::optional<OpenBill> open = findOpenBill(tx_, h.kind, h.cusCode, l.busBillCode))
        fillLineFromOpenBill(h.kind, *open, l);
    // The settled bill's kind text even when it is not offered, so that the
    // fault says why rather than that the line is incomplete.
    if (l.busBillType.isEmpty())
      l.busBillType = settledKindText(h.kind, settledKindOfCode(h.kind, l.busBillCode));
    const JsonValue* a = obj.member(QStringLiteral("amount"));
    // reset() leaves the amount empty, so only a successful readFileNumber sets it. A missing,
    // null or blank amount is a fault, and so is any type other than number or string.
    l.amount.reset();
    if (!a || a->isNull() || (a->type == JsonValue::Type::String && a->text.trimmed().isEmpty())) {
      fault(n, QStringLiteral("amount"), QStringLiteral("缺少金额 / the amount is missing"));
    } else if (a->type != JsonValue::Type::Number && a->type != JsonValue::Type::String) {
      fault(n, QStringLiteral("amount"), QStringLiteral("不是数字 / not a number: ?"));
    } else {
      QString why;
      l.amount = readFileNumber(a->text, &why);
      if (!l.amount) fault(n, QStringLiteral("amount"), why);
    }
    return l;
  }
};

}  // namespace

bool isMoneyBillObject(const JsonValue& obj) {
  if (obj.type != JsonValue::Type::Object) return false;
  const JsonValue* k = obj.member(QStringLiteral("kind"));
  return k && k->type == JsonValue::Type::String && moneyBillKindFromCode(k->text).has_value();
}

void readMoneyBill(db::Transaction& tx, int index, const JsonValue& obj,
                   const bills::NumberFormats& formats, MoneyBillFileResult& r) {
  MoneyBillReader(tx, index, formats, r).read(obj);
}

}  // namespace qm::cli
