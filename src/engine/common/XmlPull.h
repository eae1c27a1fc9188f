#pragma once
// A small pull reader of XML for the parts of office files, reading its
// input in blocks: memory holds one block, the current tag and only the text
// the caller asks to keep (setKeepText), so a part of a gigabyte of blanks
// costs a block. Names are local names (a prefix such as "x:" is dropped).
// Document types are refused (no entity of a file is ever expanded); the
// five named entities and character references are decoded.

#include <QByteArray>
#include <QString>
#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace qm {

class XmlError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class XmlPull {
 public:
  // Fills up to `max` bytes; returns 0 at the end of the input.
  using Source = std::function<qint64(char* buf, qint64 max)>;
  enum class Token { Start, End, Text, Eof };

  explicit XmlPull(Source source);

  Token next();
  // The local name of the Start or End element.
  const QByteArray& name() const { return name_; }
  // An attribute of the Start element by its local name; empty when absent.
  QByteArray attribute(const char* localName) const;
  bool hasAttribute(const char* localName) const;
  // The decoded text of a Text token (UTF-8), only while keepText is on.
  const QByteArray& text() const { return text_; }
  // Whether text is collected; off, text is skipped as it is read.
  void setKeepText(bool on) { keep_ = on; }

 private:
  int get();
  int peek();
  void readTag();
  void skipUntil(const char* end);
  static void decode(QByteArray& out, const char* s, qsizetype n);

  Source source_;
  std::vector<char> buf_;
  qsizetype pos_ = 0, len_ = 0;
  bool eof_ = false;
  bool keep_ = false;
  bool pendingEnd_ = false;  // the End of an empty element <a/>
  QByteArray name_, text_, tag_;
  std::vector<std::pair<QByteArray, QByteArray>> attrs_;
};

}  // namespace qm
