#include "ui/DisplayFormats.h"

namespace qm::ui {

DisplayFormats DisplayFormats::of(const Settings& settings) {
  DisplayFormats f;
  const auto pick = [](const QString& v) { return v.isEmpty() ? QStringLiteral("0.00") : v; };
  f.money = pick(settings.MoneySet);
  f.price = pick(settings.PriceSet);
  f.count = pick(settings.CountSet);
  return f;
}

QString DisplayFormats::of(data::ColumnFormat format) const {
  switch (format) {
    case data::ColumnFormat::Money:
      return money;
    case data::ColumnFormat::Price:
      return price;
    case data::ColumnFormat::Count:
      return count;
    case data::ColumnFormat::None:
      break;
  }
  return {};
}

}  // namespace qm::ui
