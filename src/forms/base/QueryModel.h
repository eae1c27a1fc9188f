#pragma once
// A list model over a named query of the data module. Rows come from the
// engine's RowSource: on demand (the iPage setting), the first batch at
// opening and further batches as the view asks for them through
// canFetchMore/fetchMore, so a list of 100,000 rows shows its first screen
// without reading them all; otherwise every row at opening.
//
// Cells keep their types: money, prices and quantities stay qm::Money in
// kMoneyRole (and EditRole); the display text uses the display format of
// the column's kind (MoneySet, PriceSet, CountSet).

#include <QAbstractTableModel>
#include <QStringList>
#include <memory>
#include <vector>

#include "engine/common/SysSet.h"
#include "engine/data/NamedQueries.h"
#include "engine/data/RowSource.h"
#include "forms/base/GridRoles.h"
#include "ui/DisplayFormats.h"

namespace qm::data {
class Tdm;
}

namespace qm::ui {

// A cell as an amount: money as it is, an integer as a whole amount, any
// other value (or none) 0.
Money cellMoney(const db::Value& value);

class QueryModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit QueryModel(QObject* parent = nullptr);
  ~QueryModel() override;

  // Shows the rows of `source` with the fetch policy and the formats;
  // replaces what was shown. Throws db::DbError from the first batch.
  void open(std::unique_ptr<data::RowSource> source, const data::FetchPolicy& policy,
            const DisplayFormats& formats);
  // Opens the named dataset of the data module with the condition, with
  // the data module's fetch mode and formats.
  void open(data::Tdm& dm, const QString& datasetName, const data::QueryCondition& condition = {});
  // Gives the cursor and its transaction back and empties the model.
  void close();
  bool isOpen() const { return open_; }

  // The display format kind of a column (from its name by default).
  void setColumnFormat(int column, data::ColumnFormat format);
  data::ColumnFormat columnFormat(int column) const;
  // The display format of a money, price or quantity column ("0.00"); empty
  // for other columns.
  QString displayFormat(int column) const { return display_.of(columnFormat(column)); }
  int columnOf(const QString& fieldName) const;  // case-insensitive, -1 when absent
  QString fieldName(int column) const;
  const data::Row& rowValues(int row) const { return rows_.at(static_cast<size_t>(row)); }
  // The text of a cell as the grid shows it.
  QString displayText(int row, int column) const;
  // The last failure of a fetch (the list then stops growing).
  const QString& fetchError() const { return fetchError_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                     int role = Qt::EditRole) override;
  bool canFetchMore(const QModelIndex& parent = {}) const override;
  void fetchMore(const QModelIndex& parent = {}) override;

 signals:
  void fetchFailed(const QString& text);

 private:
  std::unique_ptr<data::RowSource> source_;
  std::vector<data::Row> rows_;
  std::vector<data::RowSourceColumn> columns_;
  QStringList titles_;
  std::vector<data::ColumnFormat> formats_;
  DisplayFormats display_;
  int batch_ = 100;
  bool open_ = false;
  QString fetchError_;
};

}  // namespace qm::ui
