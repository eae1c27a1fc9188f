#pragma once
// Windows-style ini files: [Section] lines and key=value lines, section and
// key names compared without regard to letter case, ";" comment lines.
// A value is the text after the first "=", blanks around it removed.
// Text is UTF-8; a file that is not valid UTF-8 is read as GB18030 (ini
// files written by older Windows installations) and written back as UTF-8.
//
// IniFile opens, reads or rewrites, and closes the file on every call:
// nothing keeps it open. Writes replace the whole file atomically.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace qm {

// The parsed content of one ini file, kept line by line so that writing it
// back keeps order, comments and the spelling of names.
class IniDocument {
 public:
  static IniDocument fromBytes(const QByteArray& bytes);
  QByteArray toBytes() const;

  // Repeated sections count as one; the first occurrence of a key wins.
  bool hasSection(const QString& section) const;
  bool hasKey(const QString& section, const QString& key) const;
  QString readString(const QString& section, const QString& key,
                     const QString& defaultValue = {}) const;
  // The default when the key is missing or its value is not a decimal integer.
  int readInt(const QString& section, const QString& key, int defaultValue) const;
  QStringList sections() const;                    // file order, first spelling
  QStringList keys(const QString& section) const;  // file order, first spelling

  // Replaces the value of an existing key in place (the file's spelling of
  // the key is kept), or adds the key at the end of its section, or the
  // section at the end of the file. False, nothing changed, for names or
  // values that cannot be written on one ini line.
  bool writeString(const QString& section, const QString& key, const QString& value,
                   QString* error = nullptr);
  bool writeInt(const QString& section, const QString& key, int value, QString* error = nullptr);
  // Removes every occurrence of the section with its lines; false when absent.
  bool eraseSection(const QString& section);
  // Removes every line of the key in the section; false when absent.
  bool deleteKey(const QString& section, const QString& key);

 private:
  enum class Kind { Other, Section, Key };
  struct Line {
    QString text;  // as in the file, without the line break
    Kind kind = Kind::Other;
    QString name;   // section or key name, trimmed
    QString value;  // key value, trimmed
  };
  static Line parseLine(const QString& text);
  // Index of the key's line, or -1.
  qsizetype findKey(const QString& section, const QString& key) const;

  QList<Line> lines_;
  bool bom_ = false;
  bool crlf_ = false;
  bool finalBreak_ = true;
};

class IniFile {
 public:
  explicit IniFile(QString path) : path_(std::move(path)) {}

  const QString& path() const { return path_; }
  bool exists() const;

  // The file's content; an empty document when it does not exist or cannot
  // be read (then `error`, when given, says why).
  IniDocument load(QString* error = nullptr) const;
  // Writes the document atomically (temporary file renamed over the file).
  bool save(const IniDocument& document, QString* error = nullptr) const;
  // Load, change, save in one access; false when the change returns false
  // (nothing written) or the file cannot be read or written.
  bool update(const std::function<bool(IniDocument&)>& change, QString* error = nullptr) const;

  QString readString(const QString& section, const QString& key,
                     const QString& defaultValue = {}) const;
  int readInt(const QString& section, const QString& key, int defaultValue) const;
  bool hasSection(const QString& section) const;
  bool hasKey(const QString& section, const QString& key) const;
  QStringList sections() const;
  QStringList keys(const QString& section) const;

  bool writeString(const QString& section, const QString& key, const QString& value,
                   QString* error = nullptr) const;
  bool writeInt(const QString& section, const QString& key, int value,
                QString* error = nullptr) const;
  // True when the section (key) is absent afterwards, whether or not it was
  // there; false only when the file could not be read or written.
  bool eraseSection(const QString& section, QString* error = nullptr) const;
  bool deleteKey(const QString& section, const QString& key, QString* error = nullptr) const;

 private:
  QString path_;
};

}  // namespace qm
