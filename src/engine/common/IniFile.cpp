/*
 * Reads and edits INI text while keeping each line as it was written. IniDocument stores every
 * line's original text next to its parsed kind, name and value, and rebuilds only the lines it
 * changes; it also remembers the BOM, the line-ending style and any final line break so toBytes
 * can write them back. Section and key names match without regard to case, and keys above the
 * first header belong to no section. IniFile wraps a path: every read loads the file again, and
 * every change loads, edits in memory, then saves through QSaveFile.
 */
#include "engine/common/IniFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace qm {
namespace {

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool hasLineBreak(const QString& s) { return s.contains(u'\n') || s.contains(u'\r'); }

bool fail(QString* error, const QString& message) {
  if (error) *error = message;
  return false;
}

// Strict UTF-8 is tried first, then GB18030 when that codec exists. If both fail, lossy UTF-8 is
// the last resort, giving replacement characters instead of an error.
QString decode(const QByteArray& bytes) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8(bytes);
  if (!utf8.hasError()) return text;
  QStringDecoder gb("GB18030");
  if (gb.isValid()) {
    text = gb(bytes);
    if (!gb.hasError()) return text;
  }
  return QString::fromUtf8(bytes);
}

}  // namespace

// Comments, malformed headers and lines without a name before "=" keep the default kind; only
// their text is preserved. A header needs a "]" after the "[", so "[]" is a section with an empty
// name.
IniDocument::Line IniDocument::parseLine(const QString& text) {
  Line line;
  line.text = text;
  const QString t = text.trimmed();
  if (t.startsWith(u';')) return line;
  if (t.startsWith(u'[')) {
    const qsizetype close = t.indexOf(u']');
    if (close > 0) {
      line.kind = Kind::Section;
      line.name = t.mid(1, close - 1).trimmed();
    }
    return line;
  }
  const qsizetype eq = t.indexOf(u'=');
  if (eq > 0) {
    line.name = t.left(eq).trimmed();
    line.value = t.mid(eq + 1).trimmed();
    line.kind = line.name.isEmpty() ? Kind::Other : Kind::Key;
  }
  return line;
}

// Any "\r\n" in the file makes CRLF the style for writing back, so mixed line endings come out
// uniform.
IniDocument IniDocument::fromBytes(const QByteArray& bytes) {
  IniDocument doc;
  QByteArray body = bytes;
  if (body.startsWith("\xEF\xBB\xBF")) {
    doc.bom_ = true;
    body.remove(0, 3);
  }
  if (body.isEmpty()) return doc;
  const QString text = decode(body);
  doc.crlf_ = text.contains(QLatin1String("\r\n"));
  QStringList rows = text.split(u'\n');
  // A trailing newline leaves an empty last row; e.g. "a=1\n" splits into "a=1" and "", the empty
  // row is dropped and finalBreak_ is set.
  doc.finalBreak_ = rows.size() > 1 && rows.last().isEmpty();
  if (doc.finalBreak_) rows.removeLast();
  for (QString& row : rows) {
    if (row.endsWith(u'\r')) row.chop(1);
    doc.lines_.append(parseLine(row));
  }
  return doc;
}

QByteArray IniDocument::toBytes() const {
  const QString eol = crlf_ ? QStringLiteral("\r\n") : QStringLiteral("\n");
  QString text;
  for (qsizetype i = 0; i < lines_.size(); ++i) {
    text += lines_[i].text;
    if (i + 1 < lines_.size() || finalBreak_) text += eol;
  }
  // The output is always UTF-8, even when the file was read as GB18030.
  QByteArray bytes = bom_ ? QByteArray("\xEF\xBB\xBF") : QByteArray();
  return bytes + text.toUtf8();
}

// Returns the first matching key across every occurrence of the section; before any header
// inSection is false, so keys there are never found.
qsizetype IniDocument::findKey(const QString& section, const QString& key) const {
  bool inSection = false;
  for (qsizetype i = 0; i < lines_.size(); ++i) {
    const Line& line = lines_[i];
    if (line.kind == Kind::Section)
      inSection = sameName(line.name, section);
    else if (inSection && line.kind == Kind::Key && sameName(line.name, key))
      return i;
  }
  return -1;
}

bool IniDocument::hasSection(const QString& section) const {
  for (const Line& line : lines_)
    if (line.kind == Kind::Section && sameName(line.name, section)) return true;
  return false;
}

bool IniDocument::hasKey(const QString& section, const QString& key) const {
  return findKey(section, key) >= 0;
}

QString IniDocument::readString(const QString& section, const QString& key,
                                const QString& defaultValue) const {
  const qsizetype i = findKey(section, key);
  return i < 0 ? defaultValue : lines_[i].value;
}

int IniDocument::readInt(const QString& section, const QString& key, int defaultValue) const {
  const qsizetype i = findKey(section, key);
  if (i < 0) return defaultValue;
  bool ok = false;
  const int value = lines_[i].value.toInt(&ok, 10);
  return ok ? value : defaultValue;
}

// Names that differ only in case count once, keeping the first spelling seen.
QStringList IniDocument::sections() const {
  QStringList names;
  for (const Line& line : lines_)
    if (line.kind == Kind::Section && !names.contains(line.name, Qt::CaseInsensitive))
      names.append(line.name);
  return names;
}

QStringList IniDocument::keys(const QString& section) const {
  QStringList names;
  bool inSection = false;
  for (const Line& line : lines_) {
    if (line.kind == Kind::Section)
      inSection = sameName(line.name, section);
    else if (inSection && line.kind == Kind::Key && !names.contains(line.name, Qt::CaseInsensitive))
      names.append(line.name);
  }
  return names;
}

bool IniDocument::writeString(const QString& section, const QString& key, const QString& value,
                              QString* error) {
  const QString s = section.trimmed();
  const QString k = key.trimmed();
  // "]" would end the header early, "=" would split the key, a leading "[" or ";" would reparse
  // the line as a header or comment, and a line break would split the entry into several lines.
  if (s.isEmpty() || s.contains(u']') || hasLineBreak(s))
    return fail(error, QStringLiteral("无效的配置节名称：“%1”").arg(section));
  if (k.isEmpty() || k.contains(u'=') || k.startsWith(u'[') || k.startsWith(u';') ||
      hasLineBreak(k))
    return fail(error, QStringLiteral("无效的配置项名称：“%1”").arg(key));
  if (hasLineBreak(value))
    return fail(error, QStringLiteral("配置项 %1 的值不能包含换行符").arg(key));

  const qsizetype existing = findKey(s, k);
  if (existing >= 0) {
    Line& line = lines_[existing];
    // The line is rebuilt as stored name plus "=" plus value, so the key's spelling is kept but
    // any original spacing around "=" is lost.
    line = parseLine(line.name + u'=' + value);
    return true;
  }
  // After the last key of the section's first occurrence, or right after its
  // header; a new section goes at the end of the file.
  qsizetype insertAt = -1;
  // E.g. with "[A]", "x=1", "; c", "[B]", writing A/y inserts after "x=1", ahead of the comment;
  // the next header stops the search.
  for (qsizetype i = 0; i < lines_.size(); ++i) {
    const Line& line = lines_[i];
    if (line.kind == Kind::Section) {
      if (insertAt >= 0) break;
      if (sameName(line.name, s)) insertAt = i + 1;
    } else if (insertAt >= 0 && line.kind == Kind::Key) {
      insertAt = i + 1;
    }
  }
  // For a new section, the header is appended at the end and the key goes right after it.
  if (insertAt < 0) {
    lines_.append(parseLine(u'[' + s + u']'));
    insertAt = lines_.size();
  }
  lines_.insert(insertAt, parseLine(k + u'=' + value));
  return true;
}

bool IniDocument::writeInt(const QString& section, const QString& key, int value, QString* error) {
  return writeString(section, key, QString::number(value), error);
}

bool IniDocument::eraseSection(const QString& section) {
  bool erased = false;
  bool inSection = false;
  // Removes every occurrence of the section, header included, up to the next header with another
  // name; lines above the first header are never removed.
  for (qsizetype i = 0; i < lines_.size();) {
    if (lines_[i].kind == Kind::Section) inSection = sameName(lines_[i].name, section);
    if (inSection) {
      lines_.removeAt(i);
      erased = true;
    } else {
      ++i;
    }
  }
  return erased;
}

bool IniDocument::deleteKey(const QString& section, const QString& key) {
  bool erased = false;
  // Repeats the lookup until nothing matches, so duplicates in repeated sections are removed as
  // well.
  for (qsizetype i = findKey(section, key); i >= 0; i = findKey(section, key)) {
    lines_.removeAt(i);
    erased = true;
  }
  return erased;
}

// ---------------------------------------------------------------------------

bool IniFile::exists() const { return QFile::exists(path_); }

// A missing file yields an empty document and no error, so update and writeString create the file.
IniDocument IniFile::load(QString* error) const {
  QFile file(path_);
  if (!file.exists()) return {};
  if (!file.open(QIODevice::ReadOnly)) {
    fail(error, QStringLiteral("无法读取配置文件（%1：%2）").arg(path_, file.errorString()));
    return {};
  }
  return IniDocument::fromBytes(file.readAll());
}

// QSaveFile writes to a temporary file and replaces the target only on commit, so a failed save
// leaves the old file in place.
bool IniFile::save(const IniDocument& document, QString* error) const {
  QSaveFile file(path_);
  const QByteArray bytes = document.toBytes();
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
    return fail(error, QStringLiteral("无法写入配置文件（%1：%2）").arg(path_, file.errorString()));
  return true;
}

// When `change` returns false nothing is written; it is then up to `change` to fill `error`, as
// doc.writeString does.
bool IniFile::update(const std::function<bool(IniDocument&)>& change, QString* error) const {
  QString readError;
  IniDocument doc = load(&readError);
  if (!readError.isEmpty()) return fail(error, readError);
  if (!change(doc)) return false;
  return save(doc, error);
}

// Read errors are not reported here: an unreadable file reads as empty, so the default value is
// returned.
QString IniFile::readString(const QString& section, const QString& key,
                            const QString& defaultValue) const {
  return load().readString(section, key, defaultValue);
}

int IniFile::readInt(const QString& section, const QString& key, int defaultValue) const {
  return load().readInt(section, key, defaultValue);
}

bool IniFile::hasSection(const QString& section) const { return load().hasSection(section); }

bool IniFile::hasKey(const QString& section, const QString& key) const {
  return load().hasKey(section, key);
}

QStringList IniFile::sections() const { return load().sections(); }

QStringList IniFile::keys(const QString& section) const { return load().keys(section); }

bool IniFile::writeString(const QString& section, const QString& key, const QString& value,
                          QString* error) const {
  return update([&](IniDocument& doc) { return doc.writeString(section, key, value, error); },
                error);
}

bool IniFile::writeInt(const QString& section, const QString& key, int value,
                       QString* error) const {
  return writeString(section, key, QString::number(value), error);
}

bool IniFile::eraseSection(const QString& section, QString* error) const {
  QString readError;
  IniDocument doc = load(&readError);
  if (!readError.isEmpty()) return fail(error, readError);
  // Returns true without writing when the section is absent, leaving the file untouched.
  return !doc.eraseSection(section) || save(doc, error);
}

bool IniFile::deleteKey(const QString& section, const QString& key, QString* error) const {
  QString readError;
  IniDocument doc = load(&readError);
  if (!readError.isEmpty()) return fail(error, readError);
  return !doc.deleteKey(section, key) || save(doc, error);
}

}  // namespace qm
