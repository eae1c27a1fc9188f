#pragma once
// What the master-data rules share: the failure type of their own refusals,
// the fault a check hands back to its dialog, the outcome of deletes, the
// scope of batch commands, the time stamps written on every save, rounding
// by a display format, and the search bar of the list pages.
//
// Every function of this folder runs one transaction per user action on the
// connection it is given and lets db::DbError reach the caller (the dialog
// shows "提示：" or "错误：" followed by its text()).

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>
#include <vector>

#include "engine/common/Money.h"
#include "engine/data/NamedQueries.h"

namespace qm::masterdata {

// A refusal of the rules that is not a database failure (no automatic code
// could be made, a batch without rows). `message()` is ready for the
// operator.
class MasterDataError : public std::runtime_error {
 public:
  explicit MasterDataError(const QString& message);
  const QString& message() const { return message_; }

 private:
  QString message_;
};

// A fault found by a dialog's check: the warning to show and the column of
// the field to focus ("SPNAME", "CLASSID", …; the column names of the
// record's table, upper case). `selectText`: the field's text is selected
// (duplicate codes and names).
struct InputProblem {
  QString message;
  QString field;
  bool selectText = false;
};

enum class EditMode { New, Change };

// Who saves and how values are rounded: filled by the dialog from the data
// module (CurUserName, the FloatSet formats).
struct SaveContext {
  QString operatorName;
  QString priceFormat = QStringLiteral("0.00");  // PriceSet: goods prices
  QString countFormat = QStringLiteral("0.00");  // CountSet: stock limits
  QString moneyFormat = QStringLiteral("0.00");  // MoneySet: opening balances
  QDateTime now;  // stamp of INPUTDATE/LASTDATE; invalid = the current time
};

// The stamp text written into INPUTDATE and LASTDATE: "yyyy-MM-dd hh:mm:ss".
QString stampText(const QDateTime& at);
// stampText of ctx.now, or of the current time when it is not set.
QString stampNow(const SaveContext& ctx);

// The number of decimals a display format shows ("0.00" 2, "0." 0,
// "#,##0.####" 4; the first section decides) and the value rounded to them
// half away from zero.
int formatDecimals(const QString& format);
Money roundToFormat(Money value, const QString& format);

// Outcome of deleting one record.
enum class DeleteOutcome {
  Deleted,
  InUse,    // a referring table uses the code: nothing deleted
  Missing,  // no such record (deleted meanwhile): nothing deleted
};

// Outcome of a batch delete: the codes deleted and the codes refused
// because they are in use, each in the order given.
struct BatchDeleteResult {
  QStringList deleted;
  QStringList refused;
};

// The rows a batch command acts on.
enum class BatchScope {
  // The rows marked in the grid ("批量选择" ticked): one statement whose
  // codes are bound as parameters (WHERE code IN (?, ?, …)).
  MarkedRows,
  // Every row the list shows (not ticked): the statement runs once per row,
  // in the order given.
  AllRows,
};

// One entry of a page's search-field box: caption shown, column searched.
// A BOOLEAN column names the words its two values are shown as ("在职",
// "离职"): the typed text is matched against those words, since Firebird
// cannot compare a boolean with arbitrary text.
struct SearchField {
  QString caption;
  QString column;
  QString trueText = {};
  QString falseText = {};
};

// The clause of the search bar for `column` (which must be one of
// `fields`; std::invalid_argument otherwise) and the trimmed text: empty
// text gives an empty condition (all rows); exact gives
// " WHERE column = :key", otherwise " WHERE column LIKE :key" with "%"
// before and after the text. The text is always a parameter. A boolean
// field gives " WHERE column = :key" with the value whose word equals
// (exact) or contains (not exact) the text; both values when both words
// match, no row when neither does.
data::QueryCondition searchCondition(const std::vector<SearchField>& fields, const QString& column,
                                     const QString& text, bool exact);

// The condition with " AND <stateColumn>=TRUE" added, starting from
// " WHERE 1=1 " when it is empty: the goods list with "不显示已停用商品".
// `stateColumn` comes from code (SPSTATE, CUSSTATE, …), never from the user.
data::QueryCondition onlyInUse(const data::QueryCondition& condition, const QString& stateColumn);

// A master-data value is copied into bills, stock rows and reports, some of
// which keep it in narrower columns than the master table does (a warehouse
// name: 500 characters in ZLCKINFO, 200 in BUSBILL and STOCKINFO). The
// narrowest text column named one of `columns` in any account-set table.
int narrowestTextWidth(const QStringList& columns);
// InputProblem "<caption>太长，最多只能有N个字符。" on `field` when the trimmed
// value is longer than narrowestTextWidth(columns) characters.
std::optional<InputProblem> tooLongForCopies(const QString& value, const QStringList& columns,
                                             const QString& caption, const QString& field);

// A code (goods, trading unit, employee, account) is what bills, stock rows
// and scanners find a record by, so it may hold no character that cannot be
// seen or typed back: control characters (line breaks and tabs included),
// format characters (zero-width spaces and joiners, direction marks, the
// byte order mark), line and paragraph separators, surrogates out of pairs
// and unassigned code points. The message for the operator naming the first
// such character and its place; nullopt when the code is clean.
std::optional<QString> codeCharacterFault(const QString& code, const QString& caption);
// The same as an InputProblem on `field`.
std::optional<InputProblem> codeCharacterProblem(const QString& code, const QString& caption,
                                                 const QString& field);

}  // namespace qm::masterdata
