#include "ui/DisplayFormats.h"

#include "engine/common/NumberFormats.h"

namespace qm::ui {

DisplayFormats DisplayFormats::of(const Settings& settings) {
  // The engine's formats with their fallbacks: the grids show what the
  // bills compute with.
  const NumberFormats n = NumberFormats::fromSettings(settings);
  DisplayFormats f;
  f.money = n.money;
  f.price = n.price;
  f.count = n.count;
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
