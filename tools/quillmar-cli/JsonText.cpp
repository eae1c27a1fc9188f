/*
 * Parses JSON text by recursive descent into JsonValue trees, keeping each number as its written
 * text and object members in file order. parseJson wraps a Reader around the text. document skips
 * whitespace, reads one value and then requires that only whitespace remains. Every syntax error
 * is thrown as a QString by fail, which works out the line and column from the current position.
 * document catches that string once and turns it into a false return with the message in *error.
 */
#include "JsonText.h"

namespace qm::cli {

// Scans the members in file order and returns the first one with the key, so with duplicate keys
// the earliest one wins. Returns nullptr when the key is absent.
const JsonValue* JsonValue::member(const QString& key) const {
  for (const auto& m : members)
    if (m.first == key) return &m.second;
  return nullptr;
}

namespace {

class Reader {
 public:
  // Holds a reference to the text, so the string must outlive the Reader. parseJson meets this by
  // using a temporary Reader inside the call.
  explicit Reader(const QString& t) : s(t) {}

  bool document(JsonValue* out, QString* error) {
    try {
      skip();
      *out = value(0);
      skip();
      if (i < s.size()) fail(QStringLiteral("多余的内容 / trailing text"));
      return true;
    } catch (const QString& e) {
      *error = e;
      return false;
    }
  }

 private:
  const QString& s;
  int i = 0;

  [[noreturn]] void fail(const QString& what) const {
    int line = 1, col = 1;
    for (int k = 0; k < i && k < s.size(); ++k) {
      if (s[k] == u'\n') {
        ++line;
        col = 1;
      } else {
        ++col;
      }
    }
    throw QStringLiteral("JSON 格式错误 / JSON syntax error at line %1, column %2: %3")
        .arg(line)
        .arg(col)
        .arg(what);
  }
  // Besides ASCII whitespace, the byte-order mark U+FEFF is skipped wherever whitespace may stand,
  // not only at the start.
  void skip() {
    while (i < s.size() && (s[i] == u' ' || s[i] == u'\t' || s[i] == u'\n' || s[i] == u'\r' ||
                            s[i] == QChar(0xFEFF)))
      ++i;
  }
  bool take(QChar c) {
    skip();
    if (i < s.size() && s[i] == c) {
      ++i;
      return true;
    }
    return false;
  }
  void expect(QChar c) {
    if (!take(c)) fail(QStringLiteral("缺少 / expected '%1'").arg(c));
  }
  // Matches the literal as a prefix only. Whatever follows it is judged by the next expectation,
  // so "truex" as a whole document fails as trailing text.
  bool word(const char* w) {
    const QLatin1String l(w);
    if (QStringView(s).mid(i).startsWith(l)) {
      i += l.size();
      return true;
    }
    return false;
  }

  JsonValue value(int depth) {
    // Each array or object level adds one to depth, and anything nested deeper than 64 levels
    // fails. This keeps the recursion bounded.
    if (depth > 64) fail(QStringLiteral("嵌套过深 / nested too deeply"));
    skip();
    if (i >= s.size()) fail(QStringLiteral("意外结束 / unexpected end"));
    JsonValue v;
    const QChar c = s[i];
    if (c == u'{') {
      ++i;
      v.type = JsonValue::Type::Object;
      if (take(u'}')) return v;
      do {
        skip();
        if (i >= s.size() || s[i] != u'"') fail(QStringLiteral("缺少键名 / expected a key"));
        QString key = string();
        expect(u':');
        v.members.emplace_back(key, value(depth + 1));
      } while (take(u','));
      expect(u'}');
    } else if (c == u'[') {
      ++i;
      v.type = JsonValue::Type::Array;
      if (take(u']')) return v;
      do v.items.push_back(value(depth + 1));
      while (take(u','));
      expect(u']');
    } else if (c == u'"') {
      v.type = JsonValue::Type::String;
      v.text = string();
    } else if (word("true")) {
      v.type = JsonValue::Type::Bool;
      v.boolean = true;
    } else if (word("false")) {
      v.type = JsonValue::Type::Bool;
    } else if (word("null")) {
      v.type = JsonValue::Type::Null;
    } else if (c == u'-' || c.isDigit()) {
      v.type = JsonValue::Type::Number;
      const int start = i;
      if (s[i] == u'-') ++i;
      while (i < s.size() && (s[i].isDigit() || s[i] == u'.' || s[i] == u'e' || s[i] == u'E' ||
                              s[i] == u'+' || s[i] == u'-'))
        ++i;
      v.text = s.mid(start, i - start);
    } else {
      fail(QStringLiteral("无法识别的值 / unexpected character '%1'").arg(c));
    }
    return v;
  }

  // Called with i on the opening quote. Raw characters are copied as they stand, and an escape is
  // decoded from the character after the backslash.
  QString string() {
    ++i;  // the opening quote
    QString out;
    while (true) {
      if (i >= s.size()) fail(QStringLiteral("字符串未结束 / unterminated string"));
      const QChar c = s[i++];
      if (c == u'"') return out;
      if (c != u'\\') {
        out += c;
        continue;
      }
      if (i >= s.size()) fail(QStringLiteral("字符串未结束 / unterminated string"));
      const QChar e = s[i++];
      switch (e.unicode()) {
        case '"':
          out += u'"';
          break;
        case '\\':
          out += u'\\';
          break;
        case '/':
          out += u'/';
          break;
        case 'b':
          out += u'\b';
          break;
        case 'f':
          out += u'\f';
          break;
        case 'n':
          out += u'\n';
          break;
        case 'r':
          out += u'\r';
          break;
        case 't':
          out += u'\t';
          break;
        case 'u': {
          if (i + 4 > s.size()) fail(QStringLiteral("错误的 \\u 转义 / bad \\u escape"));
          bool ok = false;
          const ushort code = s.mid(i, 4).toUShort(&ok, 16);
          if (!ok) fail(QStringLiteral("错误的 \\u 转义 / bad \\u escape"));
          out += QChar(code);
          i += 4;
          break;
        }
        default:
          fail(QStringLiteral("错误的转义 / bad escape"));
      }
    }
  }
};

}  // namespace

bool parseJson(const QString& text, JsonValue* out, QString* error) {
  return Reader(text).document(out, error);
}

}  // namespace qm::cli
