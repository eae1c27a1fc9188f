#pragma once
// A small JSON reader that keeps numbers as their text, so that amounts,
// prices and quantities reach Money exactly (Qt's reader turns every number
// into a double).

#include <QString>
#include <map>
#include <memory>
#include <vector>

namespace qm::cli {

struct JsonValue {
  enum class Type { Null, Bool, Number, String, Array, Object };
  Type type = Type::Null;
  bool boolean = false;
  QString text;                  // String: the text; Number: the number as written
  std::vector<JsonValue> items;  // Array
  std::vector<std::pair<QString, JsonValue>> members;  // Object, in file order

  const JsonValue* member(const QString& key) const;
  bool isNull() const { return type == Type::Null; }
};

// Parses a whole document; on a syntax error returns false with the message
// (line and column) in *error.
bool parseJson(const QString& text, JsonValue* out, QString* error);

}  // namespace qm::cli
