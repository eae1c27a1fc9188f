/*
 * Holds the rows of a query in memory for Qt views. open resets the model, reads the columns and
 * the first batch (or every row) from the RowSource, and keeps the source only while rows remain.
 * fetchMore appends further batches until the source ends or fails, and then drops it. data()
 * turns each db::Value cell into the role asked for: text through reports::cellText with the
 * column's format, Money in kMoneyRole, raw values in EditRole, and right alignment for numbers.
 * Titles start as the field names and may be renamed, while fieldName and columnOf keep to the
 * field names.
 */
#include "forms/base/QueryModel.h"

#include "engine/data/Tdm.h"
#include "engine/reports/ReportRun.h"

namespace qm::ui {

Money cellMoney(const db::Value& value) {
  if (const auto* m = std::get_if<Money>(&value)) return *m;
  // The integer 5 becomes Money::fromInt(5); text, dates and empty cells give a default Money.
  if (const auto* i = std::get_if<std::int64_t>(&value)) return Money::fromInt(*i);
  return Money();
}

QueryModel::QueryModel(QObject* parent) : QAbstractTableModel(parent) {}

QueryModel::~QueryModel() = default;

void QueryModel::open(std::unique_ptr<data::RowSource> source, const data::FetchPolicy& policy,
                      const DisplayFormats& formats) {
  beginResetModel();
  // The old cursor goes before the new source is read.
  source_.reset();
  rows_.clear();
  columns_.clear();
  titles_.clear();
  formats_.clear();
  fetchError_.clear();
  // open_ becomes true only once a source was given and its first read succeeded; a null source
  // leaves an empty model that is not open.
  open_ = false;
  try {
    if (source) {
      columns_ = source->columns();
      for (const auto& c : columns_) {
        titles_ << c.name;
        formats_.push_back(c.format);
      }
      display_ = formats;
      // A batch size of 0 or less still fetches one row per batch.
      batch_ = std::max(policy.batchSize, 1);
      rows_ = policy.onDemand ? source->fetch(batch_) : source->fetchAll();
      // A source read whole, or one that ended within its first batch, is not kept, so
      // canFetchMore reports false.
      if (!source->atEnd()) source_ = std::move(source);
      open_ = true;
    }
  } catch (...) {
    rows_.clear();
    columns_.clear();
    titles_.clear();
    formats_.clear();
    endResetModel();
    throw;
  }
  endResetModel();
}

void QueryModel::open(data::Tdm& dm, const QString& datasetName,
                      const data::QueryCondition& condition) {
  open(dm.openQuery(datasetName, condition), dm.fetchPolicy(), DisplayFormats::of(dm.settings()));
}

void QueryModel::close() {
  beginResetModel();
  source_.reset();
  rows_.clear();
  columns_.clear();
  titles_.clear();
  formats_.clear();
  open_ = false;
  endResetModel();
}

void QueryModel::setColumnFormat(int column, data::ColumnFormat format) {
  if (column < 0 || column >= static_cast<int>(formats_.size())) return;
  formats_[static_cast<size_t>(column)] = format;
  // The display text of every row in that column changes, so rows 0 to rowCount()-1 are reported.
  if (!rows_.empty())
    emit dataChanged(index(0, column), index(rowCount() - 1, column), {Qt::DisplayRole});
}

data::ColumnFormat QueryModel::columnFormat(int column) const {
  if (column < 0 || column >= static_cast<int>(formats_.size())) return data::ColumnFormat::None;
  return formats_[static_cast<size_t>(column)];
}

int QueryModel::columnOf(const QString& fieldName) const {
  for (int i = 0; i < static_cast<int>(columns_.size()); ++i)
    if (columns_[static_cast<size_t>(i)].name.compare(fieldName.trimmed(), Qt::CaseInsensitive) ==
        0)
      return i;
  return -1;
}

QString QueryModel::fieldName(int column) const {
  if (column < 0 || column >= static_cast<int>(columns_.size())) return {};
  return columns_[static_cast<size_t>(column)].name;
}

int QueryModel::rowCount(const QModelIndex& parent) const {
  // The table is flat: a valid parent has no rows and no columns.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int QueryModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QString QueryModel::displayText(int row, int column) const {
  if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return {};
  const db::Value& v = rows_[static_cast<size_t>(row)][static_cast<size_t>(column)];
  // The column's format kind picks the format string from the display formats, for example the
  // money format for a money column.
  return reports::cellText(v, display_.of(formats_[static_cast<size_t>(column)]));
}

QVariant QueryModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
  const db::Value& v = rows_[static_cast<size_t>(index.row())][static_cast<size_t>(index.column())];
  switch (role) {
    case Qt::DisplayRole:
      return displayText(index.row(), index.column());
    case kMoneyRole:
      if (const auto* m = std::get_if<Money>(&v)) return QVariant::fromValue(*m);
      return {};
    case kDisplayFormatRole:
      return displayFormat(index.column());
    case Qt::EditRole:
      // An empty cell gives an invalid QVariant, Money stays Money, an int64 becomes qlonglong,
      // and any other alternative is wrapped as it is.
      return std::visit(
          [](const auto& x) -> QVariant {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>)
              return {};
            else if constexpr (std::is_same_v<T, Money>)
              return QVariant::fromValue(x);
            else if constexpr (std::is_same_v<T, std::int64_t>)
              return QVariant::fromValue<qlonglong>(x);
            else
              return QVariant::fromValue(x);
          },
          v);
    case Qt::TextAlignmentRole:
      // Money and integer cells are right-aligned; other cells keep the view's default alignment.
      if (std::holds_alternative<Money>(v) || std::holds_alternative<std::int64_t>(v))
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
      return {};
    default:
      return {};
  }
}

QVariant QueryModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal)
    return QAbstractTableModel::headerData(section, orientation, role);
  if (section < 0 || section >= columnCount()) return {};
  if (role == Qt::DisplayRole) return titles_.at(section);
  if (role == kFieldNameRole) return columns_[static_cast<size_t>(section)].name;
  return {};
}

bool QueryModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                               int role) {
  if (orientation != Qt::Horizontal || section < 0 || section >= columnCount() ||
      (role != Qt::DisplayRole && role != Qt::EditRole))
    return false;
  // Only the title changes; the field name stays, so columnOf and kFieldNameRole still find the
  // column.
  titles_[section] = value.toString();
  emit headerDataChanged(orientation, section, section);
  return true;
}

bool QueryModel::canFetchMore(const QModelIndex& parent) const {
  return !parent.isValid() && source_ && !source_->atEnd();
}

void QueryModel::fetchMore(const QModelIndex& parent) {
  if (!canFetchMore(parent)) return;
  std::vector<data::Row> more;
  try {
    // On a failure the rows already read stay, the source is dropped so that canFetchMore turns
    // false, and the error text is stored and signalled.
    more = source_->fetch(batch_);
  } catch (const db::DbError& e) {
    // The list keeps what it has; the page may tell the operator.
    source_.reset();
    fetchError_ = e.text();
    emit fetchFailed(fetchError_);
    return;
  } catch (const std::exception& e) {
    source_.reset();
    fetchError_ = QString::fromLocal8Bit(e.what());
    emit fetchFailed(fetchError_);
    return;
  }
  // At the end the source is released at once, even when this batch brought rows.
  if (source_->atEnd()) source_.reset();
  if (more.empty()) return;
  const int first = rowCount();
  // With 100 rows shown and a batch of 50, rows 100 to 149 are inserted.
  beginInsertRows({}, first, first + static_cast<int>(more.size()) - 1);
  rows_.insert(rows_.end(), std::make_move_iterator(more.begin()),
               std::make_move_iterator(more.end()));
  endInsertRows();
}

}  // namespace qm::ui
