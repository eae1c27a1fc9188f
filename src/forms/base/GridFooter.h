#pragma once
// The footer row under a DataGrid: the sums of the chosen columns, exact
// Money shown with the column's display format. When every row is loaded
// the footer adds up the loaded rows; while rows are still to be fetched it
// asks the engine once for the totals of the whole list (data::ListTotals),
// so opening 100,000 rows never reads them all for the footer. The grid
// paints its rows first and the footer right after. Should the engine not
// manage a query (a join with duplicate column names), the footer adds the
// loaded rows and says so (fromLoadedRows()).
//
// The grid places the footer and tells it when its rows or its query
// changed (invalidate(), newList()); pages reach it through the grid's
// setFooterSum()/footerSum()/footerText().

#include <QHash>
#include <QStringList>
#include <QWidget>
#include <optional>

#include "engine/common/Money.h"

namespace qm::ui {

class DataGrid;

class GridFooter : public QWidget {
 public:
  explicit GridFooter(DataGrid* grid);

  // The summed fields (any case; kept upper case).
  void setFields(const QStringList& fieldNames);
  void addField(const QString& fieldName);
  void removeField(const QString& fieldName);
  const QStringList& fields() const { return fields_; }
  bool hasField(const QString& fieldName) const;

  // The rows changed: the sums are made again when next asked for.
  void invalidate();
  // Another list was opened: the engine is asked again as well.
  void newList();

  // The sum of the field over the whole list; 0 when it has none.
  Money sum(const QString& fieldName) const;
  // The sum as shown ("" when the field has no sum).
  QString text(const QString& fieldName) const;
  // True when the last sums came from the loaded rows only.
  bool fromLoadedRows() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool engineTotalsPending() const;
  void compute() const;

  DataGrid* grid_;
  QStringList fields_;  // upper case
  mutable bool valid_ = false;
  mutable bool loadedOnly_ = false;
  mutable QHash<QString, Money> sums_;
  mutable std::optional<QHash<QString, Money>> engineTotals_;
  mutable bool engineFailed_ = false;
  bool scheduled_ = false;
};

}  // namespace qm::ui
