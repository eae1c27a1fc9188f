/*
 * Decides which grid columns show a footer by matching their titles against a comma-separated
 * title list.
 */
#include "engine/data/GridFooters.h"

namespace qm::data {

QStringList parseFooterTitles(const QString& titles) {
  QStringList list;
  // Example: "单据金额, ,应收金额" yields two titles, because the blank middle entry is dropped.
  for (const QString& t : titles.split(QLatin1Char(',')))
    if (!t.trimmed().isEmpty()) list << t.trimmed();
  return list;
}

std::vector<std::optional<FooterKind>> DBGridEhSum(const QStringList& columnTitles,
                                                   const QString& titles, FooterKind kind) {
  const QStringList wanted = parseFooterTitles(titles);
  std::vector<std::optional<FooterKind>> kinds;
  // The result has one entry per column in grid order, so entry i belongs to column i.
  kinds.reserve(columnTitles.size());
  for (const QString& title : columnTitles)
    kinds.push_back(wanted.contains(title.trimmed(), Qt::CaseInsensitive)
                        ? std::optional<FooterKind>(kind)
                        : std::nullopt);
  return kinds;
}

}  // namespace qm::data
