#pragma once
// Footer values of the list grids (DBGridEhSum): the pages name the columns
// that get a footer by their titles, "单据金额,单据数量,应收金额". The grid
// applies the kinds this computes.

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace qm::data {

enum class FooterKind { Sum };

// The titles of the list: split at ",", blanks around each removed, empty
// entries dropped.
QStringList parseFooterTitles(const QString& titles);

// For each column title (grid order), the footer kind when its title is in
// the list (compared without regard to case), else nullopt.
std::vector<std::optional<FooterKind>> DBGridEhSum(const QStringList& columnTitles,
                                                   const QString& titles,
                                                   FooterKind kind = FooterKind::Sum);

}  // namespace qm::data
