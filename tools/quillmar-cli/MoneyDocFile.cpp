#include "MoneyDocFile.h"

#include "engine/db/Database.h"
#include "engine/finance/MoneyDocService.h"

namespace qm::cli {

using namespace qm::finance;

// Maps an engine field to the file key its faults are reported under. A value not listed gives an
// empty field name.
QString moneyDocFaultField(MoneyDocField field) {
  switch (field) {
    case MoneyDocField::BillCode:
      return QStringLiteral("code");
    case MoneyDocField::Account:
      return QStringLiteral("account");
    case MoneyDocField::SzType:
      return QStringLiteral("type");
    case MoneyDocField::FeeType:
      return QStringLiteral("feetype");
    case MoneyDocField::Handler:
      return QStringLiteral("handler");
    case MoneyDocField::Amount:
      return QStringLiteral("amount");
    case MoneyDocField::Unit:
      return QStringLiteral("unit");
  }
  return {};
}

bool isMoneyDocObject(const JsonValue& obj) {
  if (obj.type != JsonValue::Type::Object) return false;
  const JsonValue* k = obj.member(QStringLiteral("kind"));
  return k && k->type == JsonValue::Type::String && moneyDocKindFromCode(k->text).has_value();
}

void readMoneyDoc(db::Transaction& tx, int index, const JsonValue& obj, MoneyDocFileResult& r) {
  const size_t before = r.faults.size();
  const auto fault = [&](const QString& field, const QString& message) {
    r.faults.push_back({index, 0, field, message});
  };
  MoneyDocFileItem item;
  MoneyDoc& d = item.doc;
  // Dereferences both the kind member and the optional without checks, so the object must already
  // have passed isMoneyDocObject.
  d.kind = *moneyDocKindFromCode(obj.member(QStringLiteral("kind"))->text);
  const MoneyDocKindInfo& info = moneyDocKindInfo(d.kind);

  // Any key outside this list is faulted. unit and account are allowed only for kinds that have
  // them, and type and feetype only for SZ.
  QStringList known{"kind", "date", "handler", "amount", "note"};
  if (info.hasUnit) known << "unit";
  if (info.hasAccount) known << "account";
  if (d.kind == MoneyDocKind::SZ) known << "type" << "feetype";
  for (const auto& m : obj.members)
    if (!known.contains(m.first)) fault(m.first, QStringLiteral("未知的字段 / unknown field"));

  const auto text = [&](const char* key) -> QString {
    const JsonValue* v = obj.member(QString::fromLatin1(key));
    if (!v || v->isNull()) return {};
    if (v->type == JsonValue::Type::String) return v->text.trimmed();
    if (v->type == JsonValue::Type::Number) return v->text;
    fault(QString::fromLatin1(key), QStringLiteral("应为文字 / must be a text"));
    return {};
  };
  const auto lookup = [&](const char* sql, const QString& code) {
    return db::valueToText(tx.scalar(QString::fromLatin1(sql), {code})).trimmed();
  };

  const QString date = text("date");
  d.dDate = date.isEmpty() ? QDate::currentDate()
                           : QDate::fromString(date, QStringLiteral("yyyy-MM-dd"));
  if (!d.dDate.isValid())
    fault(QStringLiteral("date"),
          QStringLiteral("日期应为 yyyy-MM-dd / date must be yyyy-MM-dd: %1").arg(date));
  d.billMan = text("handler");
  d.billNote = text("note");
  if (info.hasUnit) {
    d.cusCode = text("unit");
    if (!d.cusCode.isEmpty())
      d.cusName = lookup("SELECT CUSNAME FROM ZLCUSTOM WHERE CUSCODE = ?", d.cusCode);
  }
  if (info.hasAccount) {
    d.bankCode = text("account");
    if (!d.bankCode.isEmpty())
      d.bankName = lookup("SELECT BANKNAME FROM ZLBANK WHERE BANKCODE = ?", d.bankCode);
  }
  if (d.kind == MoneyDocKind::SZ) {
    d.szType = text("type");
    d.feeType = text("feetype");
  }
  // The amount is read exactly, as every number of a file.
  const QString amount = text("amount");
  if (!amount.isEmpty()) {
    QString why;
    if (const std::optional<Money> m = readFileNumber(amount, &why))
      item.amountText = m->toString();
    else
      fault(QStringLiteral("amount"), why);
  }
  // Returns before the checks whenever reading found a fault, so the checks never see a half-read
  // document.
  if (r.faults.size() != before) return;

  // The dialog's checks; the code is drawn when the document is saved.
  d.billCode = QStringLiteral("-");
  if (const auto f = CheckMoneyDocInput(tx, d, item.amountText, true)) {
    fault(moneyDocFaultField(f->field), f->message);
    return;
  }
  if (const auto f = checkAccountInUse(tx, d)) {
    fault(moneyDocFaultField(f->field), f->message);
    return;
  }
  // The "-" placeholder serves only during the checks. The stored document carries an empty code.
  d.billCode.clear();
  r.docs.push_back(std::move(item));
}

}  // namespace qm::cli
