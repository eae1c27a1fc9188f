/*
 * Pulls XML tokens from a byte source one block at a time. peek and get refill the 64 KiB buffer
 * from the source whenever it is used up. next skips processing instructions and comments, gathers
 * text or CDATA only while keeping is on, and hands each tag to readTag, which splits off the name
 * and the attributes. An empty element <a/> gives its Start, then its End on the following call
 * through pendingEnd_. Entities in text and in attribute values go through decode; a document
 * type, unterminated markup or an overlong tag throws XmlError.
 */
#include "engine/common/XmlPull.h"

#include <cstring>

namespace qm {

namespace {
// No tag of an office file is near this long.
constexpr qsizetype kMaxTag = 1 << 20;

// Drops everything up to and including the first colon, so "x:row" and "row" both give "row".
QByteArray localName(const QByteArray& n) {
  const qsizetype colon = n.indexOf(':');
  return colon < 0 ? n : n.mid(colon + 1);
}

bool isSpace(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

void appendUtf8(QByteArray& out, uint cp) {
  // NUL, values past the Unicode range and surrogates become U+FFFD, so a reference such as "&#0;"
  // never puts a zero byte or invalid UTF-8 into the output.
  if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  const QString s = QString::fromUcs4(reinterpret_cast<const char32_t*>(&cp), 1);
  out += s.toUtf8();
}
}  // namespace

XmlPull::XmlPull(Source source) : source_(std::move(source)), buf_(64 * 1024) {}

int XmlPull::peek() {
  // Bytes are returned as 0…255 so that -1 is left free to mean the end of the input.
  if (pos_ < len_) return static_cast<unsigned char>(buf_[static_cast<size_t>(pos_)]);
  if (eof_) return -1;
  // A return of 0 or less from the source sets eof_, and after that peek never calls the source
  // again.
  len_ = source_(buf_.data(), static_cast<qint64>(buf_.size()));
  pos_ = 0;
  if (len_ <= 0) {
    len_ = 0;
    eof_ = true;
    return -1;
  }
  return static_cast<unsigned char>(buf_[0]);
}

int XmlPull::get() {
  const int c = peek();
  if (c >= 0) ++pos_;
  return c;
}

// Consumes input until the bytes of `end` have been read in a row; throws XmlError when the input
// runs out first.
void XmlPull::skipUntil(const char* end) {
  const size_t n = std::strlen(end);
  size_t matched = 0;
  while (matched < n) {
    const int c = get();
    if (c < 0) throw XmlError("unterminated markup");
    if (c == static_cast<unsigned char>(end[matched]))
      ++matched;
    else
      matched = (c == static_cast<unsigned char>(end[0])) ? 1 : 0;
  }
}

void XmlPull::decode(QByteArray& out, const char* s, qsizetype n) {
  for (qsizetype i = 0; i < n; ++i) {
    if (s[i] != '&') {
      out += s[i];
      continue;
    }
    // An '&' with no ';' within the next 12 bytes is kept as a literal '&', so a stray ampersand
    // passes through.
    const char* semi = static_cast<const char*>(std::memchr(s + i, ';', static_cast<size_t>(n - i)));
    if (!semi || semi - (s + i) > 12) {
      out += '&';
      continue;
    }
    // The entity name lies between '&' and ';'; "&#x41;" gives "#x41" and then 0x41. An unknown
    // name is written back unchanged and never expanded.
    const QByteArray ent(s + i + 1, semi - (s + i) - 1);
    if (ent == "lt") out += '<';
    else if (ent == "gt") out += '>';
    else if (ent == "amp") out += '&';
    else if (ent == "quot") out += '"';
    else if (ent == "apos") out += '\'';
    else if (ent.startsWith("#x") || ent.startsWith("#X")) appendUtf8(out, ent.mid(2).toUInt(nullptr, 16));
    else if (ent.startsWith('#')) appendUtf8(out, ent.mid(1).toUInt());
    else out += "&" + ent + ";";
    // Moves i to the ';'; the loop's ++i then steps past it.
    i = semi - s;
  }
}

XmlPull::Token XmlPull::next() {
  // The second half of <a/>: its Start came on the previous call, and the End carries no
  // attributes.
  if (pendingEnd_) {
    pendingEnd_ = false;
    attrs_.clear();
    return Token::End;
  }
  for (;;) {
    int c = peek();
    if (c < 0) return Token::Eof;
    if (c != '<') {
      // text up to the next tag
      text_.clear();
      QByteArray raw;
      // Each pass takes the run up to '<' or to the end of the buffered block, and peek refills
      // the buffer, so a text run may span several blocks.
      while ((c = peek()) >= 0 && c != '<') {
        // whole runs of the block at once
        const char* from = buf_.data() + pos_;
        const char* lt = static_cast<const char*>(std::memchr(from, '<', static_cast<size_t>(len_ - pos_)));
        const qsizetype n = lt ? lt - from : len_ - pos_;
        if (keep_) raw.append(from, n);
        pos_ += n;
      }
      // With keeping off, the text is consumed but not returned, and the loop goes on to the next
      // tag.
      if (!keep_) continue;
      decode(text_, raw.constData(), raw.size());
      return Token::Text;
    }
    get();  // '<'
    c = peek();
    if (c == '?') {
      skipUntil("?>");
      continue;
    }
    if (c == '!') {
      get();
      if (peek() == '-') {
        skipUntil("-->");
        continue;
      }
      if (peek() == '[') {
        // <![CDATA[ ... ]]>
        const char open[] = "[CDATA[";
        // After "<!", anything other than a comment or exactly "[CDATA[" is refused.
        for (const char* o = open; *o; ++o)
          if (get() != static_cast<unsigned char>(*o)) throw XmlError("bad markup");
        text_.clear();
        QByteArray tail;
        for (;;) {
          const int d = get();
          if (d < 0) throw XmlError("unterminated CDATA");
          if (keep_) text_ += static_cast<char>(d);
          // tail holds the last three bytes read, so "]]>" is found even across blocks; those
          // three bytes also reach text_ and are chopped off below.
          tail += static_cast<char>(d);
          if (tail.size() > 3) tail.remove(0, 1);
          if (tail == "]]>") break;
        }
        if (!keep_) continue;
        text_.chop(3);
        return Token::Text;
      }
      throw XmlError("document type declarations are not read");
    }
    readTag();
    // readTag leaves the leading '/' of an end tag in tag_.
    if (tag_.startsWith('/')) {
      name_ = localName(tag_.mid(1).trimmed());
      attrs_.clear();
      return Token::End;
    }
    return Token::Start;
  }
}

// Reads up to the first '>' outside quotes, so a '>' inside an attribute value does not end the
// tag; the closing '>' is not stored.
void XmlPull::readTag() {
  tag_.clear();
  char quote = 0;
  for (;;) {
    const int c = get();
    if (c < 0) throw XmlError("unterminated tag");
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = static_cast<char>(c);
    } else if (c == '>') {
      break;
    }
    tag_ += static_cast<char>(c);
    if (tag_.size() > kMaxTag) throw XmlError("tag too long");
  }
  attrs_.clear();
  if (tag_.startsWith('/')) return;
  // "<a/>" leaves tag_ as "a" and sets pendingEnd_, so the next call of next() returns the End.
  if (tag_.endsWith('/')) {
    tag_.chop(1);
    pendingEnd_ = true;
  }
  const char* s = tag_.constData();
  const qsizetype n = tag_.size();
  qsizetype i = 0;
  while (i < n && !isSpace(s[i])) ++i;
  name_ = localName(QByteArray(s, i));
  // Each pass skips blanks, reads a key up to '=' or a blank, skips blanks and '=', then reads a
  // quoted value and decodes its entities.
  while (i < n) {
    while (i < n && isSpace(s[i])) ++i;
    const qsizetype a = i;
    while (i < n && s[i] != '=' && !isSpace(s[i])) ++i;
    const QByteArray key = localName(QByteArray(s + a, i - a));
    while (i < n && (isSpace(s[i]) || s[i] == '=')) ++i;
    // A key with no value at the end of the tag is dropped.
    if (i >= n) break;
    const char q = s[i];
    if (q != '"' && q != '\'') throw XmlError("bad attribute");
    const qsizetype v = ++i;
    while (i < n && s[i] != q) ++i;
    QByteArray value;
    decode(value, s + v, i - v);
    ++i;
    // Empty keys are skipped. Duplicate keys are both stored, and attribute() returns the first of
    // them.
    if (!key.isEmpty()) attrs_.emplace_back(key, value);
  }
}

QByteArray XmlPull::attribute(const char* localName) const {
  for (const auto& [k, v] : attrs_)
    if (k == localName) return v;
  return {};
}

bool XmlPull::hasAttribute(const char* localName) const {
  for (const auto& kv : attrs_)
    if (kv.first == localName) return true;
  return false;
}

}  // namespace qm
