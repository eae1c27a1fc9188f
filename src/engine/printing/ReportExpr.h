#pragma once
// The expressions of report templates.
//
//   值     主表.CUSNAME  从表.SPMONEY  CompanyName  SumRow  RecordCount
//          dBeginDate  dEndDate  Page  TotalPages  Line
//   文字   '送货单' or "送货单"; numbers 12.5 (exact decimals)
//   运算   + - * / ( ), comparisons = <> < > <= >=; + joins texts
//   函数   SmallToBig(x)  GetDepotName(id)  SUM(从表.X)  COUNT()
//          IIF(cond, a, b)  FormatFloat('0.00', x)  FormatDateTime('yyyy-MM-dd', d)
//          Trim(s)  Upper(s)
// Names of datasets, columns, variables and functions are matched without
// regard to case. An expression nests at most kMaxExpressionDepth levels
// (parentheses, arguments, signs and operators each count), and an
// aggregate (SUM) may not hold another: either is a syntax error naming the
// expression, so that evaluating one text item costs at most its size times
// the detail rows. A text item holds literal text with expressions in square
// brackets: "合计：[SUM(从表.SPMONEY)]".

#include <QDate>
#include <QString>
#include <memory>
#include <stdexcept>
#include <variant>
#include <vector>

#include "engine/common/Money.h"
#include "engine/printing/ReportData.h"

namespace qm::printing {

using RValue = std::variant<std::monostate, QString, Money, QDate, bool>;

constexpr int kMaxExpressionDepth = 100;

class ExprError : public std::runtime_error {
 public:
  explicit ExprError(const QString& message)
      : std::runtime_error(message.toStdString()), message_(message) {}
  const QString& message() const { return message_; }

 private:
  QString message_;
};

// Where an expression is evaluated.
struct EvalScope {
  const ReportData* data = nullptr;
  int detailRow = -1;  // the row of 从表; -1 outside the detail band or on a padded row
  int line = 0;        // the number of the detail row (1-based), also on padded rows
  int page = 1, totalPages = 1;
};

struct ExprNode;

class Expression {
 public:
  Expression();
  ~Expression();
  Expression(Expression&&) noexcept;
  Expression& operator=(Expression&&) noexcept;
  Expression(const Expression&) = delete;

  // Throws ExprError for a syntax error.
  static Expression parse(const QString& text);
  // Throws ExprError for an unknown name, a missing column, a wrong type.
  RValue eval(const EvalScope& scope) const;
  bool usesTotalPages() const { return usesTotalPages_; }
  const QString& text() const { return text_; }

 private:
  std::unique_ptr<ExprNode> root_;
  QString text_;
  bool usesTotalPages_ = false;
};

// A text item's text split into literal parts and expressions.
class TextTemplate {
 public:
  static TextTemplate parse(const QString& text);  // throws ExprError
  // Each expression's value as text (numbers formatted with `numberFormat`
  // when given).
  QString eval(const EvalScope& scope, const QString& numberFormat = {}) const;
  bool usesTotalPages() const;
  bool isConstant() const;

 private:
  struct Part {
    QString literal;
    std::shared_ptr<Expression> expr;
  };
  std::vector<Part> parts_;
};

// The value as printed: Money through `format` (a pattern, or "money",
// "price", "count" for the account set's formats; default: shortest exact
// text), dates "yyyy-MM-dd" or `format`, booleans "是"/"否".
QString valueText(const RValue& v, const QString& format, const ReportFormats& formats);
// A database value as a report value (integers become Money).
RValue fromDbValue(const db::Value& v);

}  // namespace qm::printing
