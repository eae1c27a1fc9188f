#pragma once
// Custom column captions (SYSFIELDINFO), loaded once at start into memory
// and applied by the pages to their grids (GetFieldInfo). Changes made in the
// column settings take effect when a page is opened again in the next run.

#include <QString>
#include <functional>
#include <utility>
#include <vector>

namespace qm::db {
class Transaction;
}

namespace qm::data {

struct FieldCaption {
  QString tableName;  // FTABLENAME
  QString fieldName;  // FFIELDNAME
  QString showName;   // SHOWNAME
  QString flag;       // FLAG
};

// Which captions apply: the page's base table and, where one table serves
// several pages, its FLAG ("SXCH"); an empty member matches any value.
// Compared without regard to case.
struct FieldCaptionFilter {
  QString tableName;
  QString flag;
  QString fieldName;
  bool matches(const FieldCaption& c) const;

  // The filter text of the pages, "FTABLENAME='BUSBILL' and FLAG='SXCH'"
  // (also FFIELDNAME). `ok` is false, and the filter empty, for text it
  // cannot read.
  static FieldCaptionFilter parse(const QString& text, bool* ok = nullptr);
};

// A grid column for the captions: its field name and how to set its title.
using CaptionTarget = std::pair<QString, std::function<void(const QString&)>>;

class FieldCaptions {
 public:
  FieldCaptions() = default;
  explicit FieldCaptions(std::vector<FieldCaption> rows) : rows_(std::move(rows)) {}
  // Reads every row of SYSFIELDINFO. Throws db::DbError.
  static FieldCaptions load(db::Transaction& tx);

  const std::vector<FieldCaption>& rows() const { return rows_; }

  // GetFieldInfo without a grid: the trimmed SHOWNAME of the first matching
  // row; empty when none.
  QString GetFieldInfo(const FieldCaptionFilter& filter) const;
  // GetFieldInfo with a grid: for every matching row, the first column whose
  // field name equals FFIELDNAME (case-insensitive) gets the trimmed
  // SHOWNAME as its title. Returns the number of titles set; a setter that
  // throws stops the step, leaving the titles set so far.
  int GetFieldInfo(const FieldCaptionFilter& filter,
                   const std::vector<CaptionTarget>& columns) const;

 private:
  std::vector<FieldCaption> rows_;
};

}  // namespace qm::data
