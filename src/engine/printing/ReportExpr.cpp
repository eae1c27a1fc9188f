/*
 * Parses and evaluates the expression language of report templates. Parser builds an ExprNode tree
 * by recursive descent (comparison over additive over term over unary over primary) and caps
 * nesting at kMaxExpressionDepth, both while parsing and by tree depth. Evaluator walks the tree
 * against an EvalScope, reading 主表 fields at the master row and 从表 fields at the scope's detail
 * row; SUM moves that row over every detail row. TextTemplate splits label text into literal and
 * [expression] parts and joins their results through valueText.
 */
#include "engine/printing/ReportExpr.h"

#include <QDateTime>

#include <algorithm>

#include "engine/common/Routines.h"

namespace qm::printing {

// One node of the tree: args holds the operands or call arguments in order, and depth lets an
// over-deep tree be refused before evaluation.
struct ExprNode {
  enum Kind { Literal, Field, Name, Call, Unary, Binary } kind = Literal;
  int depth = 1;    // of the tree under this node (evaluation recurses that deep)
  RValue value;     // Literal
  QString dataset;  // Field: "主表" / "从表"
  QString name;     // Field column, Name, Call function (upper case); Binary/Unary operator
  std::vector<std::unique_ptr<ExprNode>> args;
};

namespace {

QString describe(const RValue& v) {
  if (std::holds_alternative<std::monostate>(v)) return QStringLiteral("空值");
  if (std::holds_alternative<QString>(v)) return QStringLiteral("文字");
  if (std::holds_alternative<Money>(v)) return QStringLiteral("数字");
  if (std::holds_alternative<QDate>(v)) return QStringLiteral("日期");
  return QStringLiteral("逻辑值");
}

// QChar::isLetter accepts CJK characters, so 主表 and 从表 read as ordinary names.
bool isNameStart(QChar c) { return c.isLetter() || c == u'_'; }
bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// Whether a function goes over every detail row.
bool isAggregate(const QString& upperName) { return upperName == QLatin1String("SUM"); }

// Each grammar method reads its level starting at pos_ and leaves pos_ just after it; eat skips
// spaces first, so spaces may appear between any tokens.
class Parser {
 public:
  explicit Parser(const QString& s) : s_(s) {}

  std::unique_ptr<ExprNode> parseAll() {
    auto n = comparison();
    skip();
    if (pos_ < s_.size()) fail(QStringLiteral("多余的字符“%1”").arg(s_.mid(pos_)));
    return n;
  }
  bool usesTotalPages = false;

 private:
  [[noreturn]] void fail(const QString& why) {
    const QString shown = s_.size() > 60 ? s_.left(60) + QStringLiteral("…") : s_;
    throw ExprError(QStringLiteral("表达式“%1”有误：%2").arg(shown, why));
  }
  // Every level of parentheses, arguments, signs and operators is one level
  // of recursion in parsing, evaluating and freeing the tree.
  struct Level {
    // Counts recursive calls while parsing, so text with very many opening parentheses fails
    // before the stack grows past kMaxExpressionDepth levels.
    explicit Level(Parser& p) : p_(p) {
      if (++p_.level_ > kMaxExpressionDepth)
        p_.fail(QStringLiteral("嵌套超过%1层").arg(kMaxExpressionDepth));
    }
    ~Level() { --p_.level_; }
    Parser& p_;
  };
  // A node sits one level above its deepest argument: in 1+2*3 the * node has depth 2 and the +
  // node has depth 3.
  std::unique_ptr<ExprNode> checked(std::unique_ptr<ExprNode> n) {
    for (const auto& a : n->args) n->depth = std::max(n->depth, a->depth + 1);
    if (n->depth > kMaxExpressionDepth)
      fail(QStringLiteral("嵌套超过%1层").arg(kMaxExpressionDepth));
    return n;
  }
  void skip() {
    while (pos_ < s_.size() && s_[pos_].isSpace()) ++pos_;
  }
  bool eat(const QString& tok) {
    skip();
    if (s_.mid(pos_, tok.size()) == tok) {
      pos_ += tok.size();
      return true;
    }
    return false;
  }
  std::unique_ptr<ExprNode> binary(QString op, std::unique_ptr<ExprNode> a,
                                   std::unique_ptr<ExprNode> b) {
    auto n = std::make_unique<ExprNode>();
    n->kind = ExprNode::Binary;
    n->name = std::move(op);
    n->args.push_back(std::move(a));
    n->args.push_back(std::move(b));
    return checked(std::move(n));
  }
  // Only one comparison is allowed per level, so in "a<b<c" parseAll reports the rest as extra
  // characters. The operators "<>", "<=" and ">=" are tried before "=", "<" and ">" so that "<="
  // is not read as "<" followed by "=".
  std::unique_ptr<ExprNode> comparison() {
    const Level level(*this);
    auto a = additive();
    for (const char* op : {"<>", "<=", ">=", "=", "<", ">"}) {
      if (eat(QString::fromLatin1(op))) return binary(QString::fromLatin1(op), std::move(a), additive());
    }
    return a;
  }
  // Left-associative: 5-2-1 builds (5-2)-1, which gives 2.
  std::unique_ptr<ExprNode> additive() {
    auto a = term();
    for (;;) {
      if (eat(QStringLiteral("+"))) a = binary(QStringLiteral("+"), std::move(a), term());
      else if (eat(QStringLiteral("-"))) a = binary(QStringLiteral("-"), std::move(a), term());
      else return a;
    }
  }
  std::unique_ptr<ExprNode> term() {
    auto a = unary();
    for (;;) {
      if (eat(QStringLiteral("*"))) a = binary(QStringLiteral("*"), std::move(a), unary());
      else if (eat(QStringLiteral("/"))) a = binary(QStringLiteral("/"), std::move(a), unary());
      else return a;
    }
  }
  // A leading minus nests another unary, so "--3" is -(-3); in "1--2" the second minus is a sign,
  // which gives 3.
  std::unique_ptr<ExprNode> unary() {
    if (eat(QStringLiteral("-"))) {
      const Level level(*this);
      auto n = std::make_unique<ExprNode>();
      n->kind = ExprNode::Unary;
      n->name = QStringLiteral("-");
      n->args.push_back(unary());
      return checked(std::move(n));
    }
    return primary();
  }
  std::unique_ptr<ExprNode> primary() {
    skip();
    if (pos_ >= s_.size()) fail(QStringLiteral("缺少值"));
    const QChar c = s_[pos_];
    auto n = std::make_unique<ExprNode>();
    // Parentheses only group and make no node, so they add no tree depth; the Level in comparison
    // still counts them while parsing.
    if (c == u'(') {
      ++pos_;
      auto inner = comparison();
      if (!eat(QStringLiteral(")"))) fail(QStringLiteral("缺少“)”"));
      return inner;
    }
    // Either quote character starts a text literal, and a doubled quote inside stands for one:
    // 'it''s' gives it's.
    if (c == u'\'' || c == u'"') {
      const QChar quote = c;
      ++pos_;
      QString text;
      for (;;) {
        if (pos_ >= s_.size()) fail(QStringLiteral("文字缺少结束引号"));
        if (s_[pos_] == quote) {
          if (pos_ + 1 < s_.size() && s_[pos_ + 1] == quote) {
            text += quote;
            pos_ += 2;
            continue;
          }
          ++pos_;
          break;
        }
        text += s_[pos_++];
      }
      n->kind = ExprNode::Literal;
      n->value = text;
      return n;
    }
    // Takes the whole run of digits and dots and leaves checking it to Money::parse; a run that
    // parse rejects fails with the run quoted.
    if (c.isDigit() || c == u'.') {
      const int start = pos_;
      while (pos_ < s_.size() && (s_[pos_].isDigit() || s_[pos_] == u'.')) ++pos_;
      const auto m = Money::parse(s_.mid(start, pos_ - start));
      if (!m) fail(QStringLiteral("无效的数字“%1”").arg(s_.mid(start, pos_ - start)));
      n->kind = ExprNode::Literal;
      n->value = *m;
      return n;
    }
    if (isNameStart(c)) {
      QString name = readName();
      skip();
      // A dot after a name makes a field reference, such as 主表.SpCode or 主表."Sp Code"; the quoted
      // form allows any character except a double quote. The field name is trimmed and
      // upper-cased, and the dataset name may be in any letter case.
      if (pos_ < s_.size() && s_[pos_] == u'.') {
        ++pos_;
        skip();
        if (pos_ < s_.size() && s_[pos_] == u'"') {  // 主表."FIELD"
          ++pos_;
          const int start = pos_;
          while (pos_ < s_.size() && s_[pos_] != u'"') ++pos_;
          if (pos_ >= s_.size()) fail(QStringLiteral("字段名缺少结束引号"));
          n->name = s_.mid(start, pos_ - start).trimmed().toUpper();
          ++pos_;
        } else {
          if (pos_ >= s_.size() || !isNameStart(s_[pos_])) fail(QStringLiteral("“.”后缺少字段名"));
          n->name = readName().toUpper();
        }
        if (name.compare(kMasterName, Qt::CaseInsensitive) != 0 &&
            name.compare(kDetailName, Qt::CaseInsensitive) != 0)
          fail(QStringLiteral("未知的数据集“%1”（只有“主表”和“从表”）").arg(name));
        n->kind = ExprNode::Field;
        n->dataset = name;
        return n;
      }
      // A name followed by "(" is a call; "F()" has no arguments, and the argument count is
      // checked only during evaluation.
      if (eat(QStringLiteral("("))) {
        n->kind = ExprNode::Call;
        n->name = name.toUpper();
        // An aggregate goes over every detail row: one inside another would
        // go over them once for each row of the outer one.
        const bool aggregate = isAggregate(n->name);
        // SUM(SUM(x)) is refused. inAggregate_ is put back after the arguments, so SUM(a)+SUM(b)
        // is still allowed.
        if (aggregate && inAggregate_)
          fail(QStringLiteral("%1中不能再用%2").arg(inAggregate_->toUpper(), name.toUpper()));
        const QString* outer = inAggregate_;
        if (aggregate) inAggregate_ = &n->name;
        if (!eat(QStringLiteral(")"))) {
          for (;;) {
            n->args.push_back(comparison());
            if (eat(QStringLiteral(")"))) break;
            if (!eat(QStringLiteral(","))) fail(QStringLiteral("函数 %1 的参数缺少“,”或“)”").arg(name));
          }
        }
        inAggregate_ = outer;
        return checked(std::move(n));
      }
      // Any other name is a variable, looked up only during evaluation; TOTALPAGES is flagged so
      // callers can ask whether the text needs the page count.
      n->kind = ExprNode::Name;
      n->name = name.toUpper();
      if (n->name == QLatin1String("TOTALPAGES")) usesTotalPages = true;
      return n;
    }
    fail(QStringLiteral("无法识别的字符“%1”").arg(c));
  }
  QString readName() {
    const int start = pos_;
    while (pos_ < s_.size() && isNameChar(s_[pos_])) ++pos_;
    return s_.mid(start, pos_ - start);
  }

  // Refers to the caller's string, which must outlive the parser; Expression::parse passes its own
  // text_.
  const QString& s_;
  int pos_ = 0;
  int level_ = 0;
  const QString* inAggregate_ = nullptr;  // the aggregate being parsed
};

// Null and blank text count as 0, and text that Money::parse accepts is converted ('12.5' becomes
// 12.5). 'abc', a date or a logical value throws, with `what` naming the operation.
Money asMoney(const RValue& v, const QString& what) {
  if (const Money* m = std::get_if<Money>(&v)) return *m;
  if (std::holds_alternative<std::monostate>(v)) return Money();
  if (const QString* s = std::get_if<QString>(&v)) {
    if (s->trimmed().isEmpty()) return Money();
    if (auto m = Money::parse(*s)) return *m;
  }
  throw ExprError(QStringLiteral("%1需要数字，得到的是%2").arg(what, describe(v)));
}

QString asText(const RValue& v) { return valueText(v, {}, ReportFormats()); }

// A number is true unless zero, text unless empty, and a date when valid; null is false.
bool truthy(const RValue& v) {
  if (const bool* b = std::get_if<bool>(&v)) return *b;
  if (const Money* m = std::get_if<Money>(&v)) return !m->isZero();
  if (const QString* s = std::get_if<QString>(&v)) return !s->isEmpty();
  if (const QDate* d = std::get_if<QDate>(&v)) return d->isValid();
  return false;
}

// A number on either side makes the comparison numeric, so '10' > 9 is true and non-numeric text
// throws. Two dates compare as dates; everything else compares as its displayed text,
// case-sensitively.
int compareValues(const RValue& a, const RValue& b) {
  const bool numA = std::holds_alternative<Money>(a), numB = std::holds_alternative<Money>(b);
  if (numA || numB) {
    const Money x = asMoney(a, QStringLiteral("比较")), y = asMoney(b, QStringLiteral("比较"));
    return x < y ? -1 : (y < x ? 1 : 0);
  }
  const QDate* da = std::get_if<QDate>(&a);
  const QDate* db = std::get_if<QDate>(&b);
  if (da && db) return *da < *db ? -1 : (*db < *da ? 1 : 0);
  return QString::compare(asText(a), asText(b));
}

class Evaluator {
 public:
  explicit Evaluator(const EvalScope& s) : s_(s) {}

  RValue eval(const ExprNode& n) {
    switch (n.kind) {
      case ExprNode::Literal: return n.value;
      case ExprNode::Field: return field(n);
      case ExprNode::Name: return variable(n.name);
      case ExprNode::Call: return call(n);
      case ExprNode::Unary: return -asMoney(eval(*n.args[0]), QStringLiteral("负号"));
      case ExprNode::Binary: return binary(n);
    }
    return {};
  }

 private:
  // Only nodes that touch data need it; literals and arithmetic evaluate without report data.
  const ReportData& data() {
    if (!s_.data) throw ExprError(QStringLiteral("没有报表数据"));
    return *s_.data;
  }
  RValue field(const ExprNode& n) {
    const bool master = n.dataset.compare(kMasterName, Qt::CaseInsensitive) == 0;
    const ReportDataset& ds = master ? data().master : data().detail;
    const int col = ds.columnIndex(n.name);
    if (col < 0)
      throw ExprError(QStringLiteral("数据集“%1”没有字段“%2”")
                          .arg(master ? kMasterName : kDetailName, n.name));
    // Master fields always read masterRow. Detail fields read the SUM row while one is set, else
    // the scope's detail row. A row out of range gives null, which prints empty and counts as 0,
    // while an unknown column is an error.
    const int row = master ? data().masterRow : (rowOverride_ >= 0 ? rowOverride_ : s_.detailRow);
    if (row < 0 || row >= ds.rowCount()) return {};
    return fromDbValue(ds.rows[size_t(row)][size_t(col)]);
  }
  // Names arrive upper-cased from the parser, so matching ignores letter case; DATE is the date at
  // the moment of evaluation.
  RValue variable(const QString& name) {
    const ReportData& d = data();
    const data::CompanyHeader& c = d.company;
    if (name == QLatin1String("SUMROW")) return Money::fromInt(d.sumRow);
    if (name == QLatin1String("RECORDCOUNT")) return Money::fromInt(d.detail.rowCount());
    if (name == QLatin1String("DBEGINDATE")) return d.beginDate;
    if (name == QLatin1String("DENDDATE")) return d.endDate;
    if (name == QLatin1String("PAGE")) return Money::fromInt(s_.page);
    if (name == QLatin1String("TOTALPAGES")) return Money::fromInt(s_.totalPages);
    if (name == QLatin1String("LINE")) return Money::fromInt(s_.line);
    if (name == QLatin1String("DATE")) return QDate::currentDate();
    if (name == QLatin1String("COMPANYNAME")) return c.CompanyName;
    if (name == QLatin1String("COMPANYPHONE")) return c.CompanyPhone;
    if (name == QLatin1String("COMPANYFAX")) return c.CompanyFax;
    if (name == QLatin1String("COMPANYMAN")) return c.CompanyMan;
    if (name == QLatin1String("COMPANYEMAIL")) return c.CompanyEmail;
    if (name == QLatin1String("COMPANYADDRESS")) return c.CompanyAddr;
    if (name == QLatin1String("COMPANYURL")) return c.CompanyURL;
    if (name == QLatin1String("COMPANYYB")) return c.CompanyYB;
    if (name == QLatin1String("COMPANYNOTE")) return c.CompanyNote;
    if (name == QLatin1String("TRUE")) return true;
    if (name == QLatin1String("FALSE")) return false;
    throw ExprError(QStringLiteral("未知的变量“%1”").arg(name));
  }
  void argc(const ExprNode& n, size_t count) {
    if (n.args.size() != count)
      throw ExprError(QStringLiteral("函数 %1 需要 %2 个参数").arg(n.name).arg(count));
  }
  RValue call(const ExprNode& n) {
    const QString& f = n.name;
    if (f == QLatin1String("SMALLTOBIG")) {
      argc(n, 1);
      try {
        return MoneyToChinese(asMoney(eval(*n.args[0]), QStringLiteral("SmallToBig")));
      } catch (const MoneyError& e) {
        throw ExprError(QString::fromStdString(e.what()));
      }
    }
    if (f == QLatin1String("GETDEPOTNAME")) {
      argc(n, 1);
      // The warehouse id is the integer quotient of the number's raw value by Money::kScale; with
      // no lookup given, the name is empty.
      const Money id = asMoney(eval(*n.args[0]), QStringLiteral("GetDepotName"));
      if (!data().depotName) return QString();
      return data().depotName(id.raw() / Money::kScale);
    }
    if (f == QLatin1String("SUM")) {
      argc(n, 1);
      Money total;
      const int saved = rowOverride_;
      // Evaluates the argument once per detail row with rowOverride_ set to that row, then
      // restores the previous value; with no detail rows the total is 0.
      for (int r = 0; r < data().detail.rowCount(); ++r) {
        rowOverride_ = r;
        total += asMoney(eval(*n.args[0]), QStringLiteral("SUM"));
      }
      rowOverride_ = saved;
      return total;
    }
    if (f == QLatin1String("COUNT")) return Money::fromInt(data().detail.rowCount());
    if (f == QLatin1String("IIF")) {
      argc(n, 3);
      // Only the chosen branch is evaluated, so an error in the other branch does not show.
      return truthy(eval(*n.args[0])) ? eval(*n.args[1]) : eval(*n.args[2]);
    }
    if (f == QLatin1String("FORMATFLOAT")) {
      argc(n, 2);
      // The format comes first and the value second, as in FormatFloat('0.00', x).
      return asMoney(eval(*n.args[1]), QStringLiteral("FormatFloat")).format(asText(eval(*n.args[0])));
    }
    if (f == QLatin1String("FORMATDATETIME")) {
      argc(n, 2);
      const RValue v = eval(*n.args[1]);
      const QDate* d = std::get_if<QDate>(&v);
      // A value that is not a date comes back as its plain text, and the format is not used.
      return d ? d->toString(asText(eval(*n.args[0]))) : asText(v);
    }
    if (f == QLatin1String("TRIM")) {
      argc(n, 1);
      return asText(eval(*n.args[0])).trimmed();
    }
    if (f == QLatin1String("UPPER")) {
      argc(n, 1);
      return asText(eval(*n.args[0])).toUpper();
    }
    throw ExprError(QStringLiteral("未知的函数“%1”").arg(f));
  }
  RValue binary(const ExprNode& n) {
    // Both operands are evaluated before the operator is looked at, so comparisons and arithmetic
    // never short-circuit.
    const RValue a = eval(*n.args[0]);
    const RValue b = eval(*n.args[1]);
    const QString& op = n.name;
    if (op == QLatin1String("+")) {
      // Text or a date on either side turns + into concatenation ('No.' + 5 gives No.5); otherwise
      // both sides must convert to numbers.
      if (std::holds_alternative<QString>(a) || std::holds_alternative<QString>(b) ||
          std::holds_alternative<QDate>(a) || std::holds_alternative<QDate>(b))
        return asText(a) + asText(b);
      return asMoney(a, op) + asMoney(b, op);
    }
    try {
      if (op == QLatin1String("-")) return asMoney(a, op) - asMoney(b, op);
      if (op == QLatin1String("*")) return asMoney(a, op) * asMoney(b, op);
      if (op == QLatin1String("/")) {
        const Money d = asMoney(b, op);
        if (d.isZero()) return Money();  // a report shows 0, not a failure, for x/0
        return asMoney(a, op) / d;
      }
    } catch (const MoneyError& e) {
      throw ExprError(QString::fromStdString(e.what()));
    }
    const int c = compareValues(a, b);
    if (op == QLatin1String("=")) return c == 0;
    if (op == QLatin1String("<>")) return c != 0;
    if (op == QLatin1String("<")) return c < 0;
    if (op == QLatin1String(">")) return c > 0;
    if (op == QLatin1String("<=")) return c <= 0;
    return c >= 0;
  }

  const EvalScope& s_;
  int rowOverride_ = -1;
};

}  // namespace

Expression::Expression() = default;
Expression::~Expression() = default;
Expression::Expression(Expression&&) noexcept = default;
Expression& Expression::operator=(Expression&&) noexcept = default;

// The text is trimmed before parsing, so blank text is refused as empty; the trimmed text is kept
// for error messages.
Expression Expression::parse(const QString& text) {
  Expression e;
  e.text_ = text.trimmed();
  if (e.text_.isEmpty()) throw ExprError(QStringLiteral("表达式为空"));
  Parser p(e.text_);
  e.root_ = p.parseAll();
  e.usesTotalPages_ = p.usesTotalPages;
  return e;
}

RValue Expression::eval(const EvalScope& scope) const {
  if (!root_) return {};
  try {
    return Evaluator(scope).eval(*root_);
  } catch (const ExprError& e) {
    // Parser messages already begin with the expression text and pass unchanged; evaluation errors
    // get the text added once.
    if (e.message().startsWith(QStringLiteral("表达式“"))) throw;
    throw ExprError(QStringLiteral("表达式“%1”出错：%2").arg(text_, e.message()));
  }
}

// Text between [ and ] is one expression and the rest is literal: "合计[SUM(从表.SpOutPrice)]元" gives
// the literal 合计, one expression and the literal 元. A ] inside quotes does not close the part,
// "[]" fails as an empty expression, and a ] without a [ stays literal.
TextTemplate TextTemplate::parse(const QString& text) {
  TextTemplate t;
  QString literal;
  int i = 0;
  while (i < text.size()) {
    if (text[i] != u'[') {
      literal += text[i++];
      continue;
    }
    // Find the closing bracket outside quotes.
    int j = i + 1;
    QChar quote;
    for (; j < text.size(); ++j) {
      const QChar c = text[j];
      if (!quote.isNull()) {
        if (c == quote) quote = QChar();
      } else if (c == u'\'' || c == u'"') {
        quote = c;
      } else if (c == u']') {
        break;
      }
    }
    if (j >= text.size())
      throw ExprError(QStringLiteral("文字“%1”中的“[”缺少对应的“]”").arg(text));
    if (!literal.isEmpty()) t.parts_.push_back({literal, nullptr});
    literal.clear();
    t.parts_.push_back(
        {QString(), std::make_shared<Expression>(Expression::parse(text.mid(i + 1, j - i - 1)))});
    i = j + 1;
  }
  if (!literal.isEmpty()) t.parts_.push_back({literal, nullptr});
  return t;
}

QString TextTemplate::eval(const EvalScope& scope, const QString& numberFormat) const {
  QString out;
  // Without report data the default formats apply; numberFormat applies to every expression part
  // alike.
  const ReportFormats formats = scope.data ? scope.data->formats : ReportFormats();
  for (const Part& p : parts_)
    out += p.expr ? valueText(p.expr->eval(scope), numberFormat, formats) : p.literal;
  return out;
}

bool TextTemplate::usesTotalPages() const {
  for (const Part& p : parts_)
    if (p.expr && p.expr->usesTotalPages()) return true;
  return false;
}

// True for text with no [ ] part, including empty text.
bool TextTemplate::isConstant() const {
  for (const Part& p : parts_)
    if (p.expr) return false;
  return true;
}

QString valueText(const RValue& v, const QString& format, const ReportFormats& formats) {
  if (const QString* s = std::get_if<QString>(&v)) return *s;
  if (const Money* m = std::get_if<Money>(&v)) {
    // An empty format gives Money::toString. "money", "price" and "count" pick the account set's
    // patterns, and any other text is used as the pattern itself.
    if (format.isEmpty()) return m->toString();
    QString pattern = format;
    if (format == QLatin1String("money")) pattern = formats.money;
    else if (format == QLatin1String("price")) pattern = formats.price;
    else if (format == QLatin1String("count")) pattern = formats.count;
    return m->format(pattern);
  }
  if (const QDate* d = std::get_if<QDate>(&v)) {
    if (!d->isValid()) return {};
    // A format with no y, M or d, such as a number pattern, falls back to yyyy-MM-dd instead of
    // being applied to the date.
    const bool dateFormat = format.contains(u'y') || format.contains(u'M') || format.contains(u'd');
    return d->toString(dateFormat ? format : QStringLiteral("yyyy-MM-dd"));
  }
  if (const bool* b = std::get_if<bool>(&v)) return *b ? QStringLiteral("是") : QStringLiteral("否");
  return {};
}

RValue fromDbValue(const db::Value& v) {
  if (const QString* s = std::get_if<QString>(&v)) return *s;
  if (const Money* m = std::get_if<Money>(&v)) return *m;
  if (const std::int64_t* i = std::get_if<std::int64_t>(&v)) {
    // An integer that Money cannot hold is kept as decimal text instead of failing the report.
    try {
      return Money::fromInt(*i);
    } catch (const MoneyError&) {
      return QString::number(*i);
    }
  }
  if (const bool* b = std::get_if<bool>(&v)) return *b;
  if (const QDate* d = std::get_if<QDate>(&v)) return *d;
  // Date-times become text to the second; any other kind of value becomes null.
  if (const QDateTime* dt = std::get_if<QDateTime>(&v))
    return dt->toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
  return {};
}

int ReportDataset::columnIndex(const QString& name) const {
  for (int i = 0; i < columns.size(); ++i)
    if (columns[i].compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

}  // namespace qm::printing
