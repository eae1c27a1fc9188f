/*
 * Keeps one table, kKeys, that ties every SysSet.ini key to its section, its member of Settings,
 * its default when missing and its first-run value, and drives every read and write from it.
 * Reading walks the table twice, so that a default derived from another setting sees that setting
 * already read. Writing first checks each value against its member's type, then writes all the
 * values in one update of the file. The first-run file is written from the same table before any
 * load. The file's permissions are narrowed after each successful write while it holds PWD.
 */
#include "engine/common/SysSet.h"

#include "engine/common/SaveSettings.h"

#include <QFile>
#include <QStringDecoder>
#include <type_traits>

#include "engine/common/AppPaths.h"
#include "engine/common/IniFile.h"

namespace qm {
namespace {

using Kind = SettingValue::Kind;
// Literal cells of the table; the text stays a plain C string and becomes a QString only in
// resolve.
constexpr SettingValue lit(const char* text) { return {Kind::Literal, text}; }
// Marks a key left out of the first-run file; if it were used as a default, resolve would give an
// empty text.
constexpr SettingValue kNotWritten{Kind::None, ""};
// Resolves to appDir followed directly by "Backup"; resolve adds no separator between them.
constexpr SettingValue kBackupDir{Kind::AppDirPlus, "Backup"};
// PWD's default and first-run value is the Base64 form of whatever DefaultDBPassword holds, so PWD
// must be read after that key (see readSettings).
constexpr SettingValue kDefaultPassword{Kind::DefaultPasswordBase64, ""};

// clang-format off
const std::vector<SettingKey> kKeys = {
  // section     key                member                         default              first run
  {"FloatSet",  "PriceSet",        &Settings::PriceSet,            lit("0.00"),         lit("0.00")},
  {"FloatSet",  "MoneySet",        &Settings::MoneySet,            lit("0.00"),         lit("0.00")},
  {"FloatSet",  "CountSet",        &Settings::CountSet,            lit("0.00"),         lit("0.")},
  {"SysSet",    "DBType",          &Settings::DBType,              lit("326"),          lit("326")},
  {"SysSet",    "LastLoginUser",   &Settings::LastLoginUser,       lit("admin"),        lit("admin")},
  {"SysSet",    "DefaultEmp",      &Settings::DefaultEmp,          lit(""),             lit("")},
  {"SysSet",    "DefaultCK",       &Settings::DefaultCK,           lit(""),             lit("")},
  {"SysSet",    "ManType",         &Settings::ManType,             lit("0"),            lit("0")},
  {"SysSet",    "AutoSpCode",      &Settings::AutoSpCode,          lit("1"),            lit("1")},
  {"SysSet",    "AutoEmpCode",     &Settings::AutoEmpCode,         lit("1"),            lit("1")},
  {"SysSet",    "AutoCusCode",     &Settings::AutoCusCode,         lit("1"),            lit("1")},
  {"SysSet",    "SavedPopPrint",   &Settings::SavedPopPrint,       lit("0"),            lit("0")},
  {"SysSet",    "SaveAndSh",       &Settings::SaveAndSh,           lit("0"),            lit("0")},
  {"SysSet",    "iStockTip",       &Settings::iStockTip,           lit("0"),            lit("0")},
  {"SysSet",    "iOutPriceInCos",  &Settings::iOutPriceInCos,      lit("0"),            lit("0")},
  {"SysSet",    "iInPriceInCos",   &Settings::iInPriceInCos,       lit("0"),            lit("0")},
  {"SysSet",    "iShowZero",       &Settings::iShowZero,           lit("0"),            lit("0")},
  {"SysSet",    "iShowWarning",    &Settings::iShowWarning,        lit("0"),            lit("0")},
  {"SysSet",    "SpState",         &Settings::SpState,             lit("0"),            lit("0")},
  {"SysSet",    "SameSpName",      &Settings::SameSpName,          lit("0"),            kNotWritten},
  {"SysSet",    "SameSpKg",        &Settings::SameSpKg,            lit("0"),            kNotWritten},
  {"SysSet",    "iDefaultUI",      &Settings::iDefaultUI,          lit("1"),            lit("1")},
  {"SysSet",    "HelpTip",         &Settings::HelpTip,             lit("0"),            lit("0")},
  {"SysSet",    "FontSize",        &Settings::FontSize,            lit("8"),            lit("8")},
  {"SysSet",    "iPage",           &Settings::iPage,               lit("0"),            lit("0")},
  {"SysSet",    "PageCount",       &Settings::PageCount,           lit("100"),          lit("100")},
  {"SysSet",    "IfLogin",         &Settings::IfLogin,             lit("0"),            lit("0")},
  {"SysSet",    "MultiDB",         &Settings::MultiDB,             lit("326"),          lit("326")},
  {"SysSet",    "AutoDir",         &Settings::AutoDir,             kBackupDir,          kBackupDir},
  {"SysSet",    "IME",             &Settings::IME,                 lit(""),             kNotWritten},
  {"SysSet",    "Printer",         &Settings::Printer,             lit("请选择打印机"), kNotWritten},
  {"SysSet",    "printfClosefrm",  &Settings::printfClosefrm,      lit("0"),            kNotWritten},
  {"SysSet",    "reportsstate",    &Settings::reportsstate,        lit("0"),            kNotWritten},
  {"SysSet",    "LockTimeout",     &Settings::LockTimeout,         lit("5"),            kNotWritten},
  {"SysSet",    "DefaultDBPassword", &Settings::DefaultDBPassword, lit("586"),          kNotWritten},
  {"Servercfg", "ServerIP",        &Settings::ServerIP,            lit("127.0.0.1"),    lit("127.0.0.1")},
  {"Servercfg", "ServerPort",      &Settings::ServerPort,          lit("9291"),         kNotWritten},
  {"Servercfg", "LoginNetName",    &Settings::LoginNetName,        lit("SYSDBA"),       lit("SYSDBA")},
  {"Servercfg", "PWD",             &Settings::PWD,                 kDefaultPassword,    kDefaultPassword},
  {"Servercfg", "UKEY",            &Settings::UKEY,                lit(""),             kNotWritten},
};
// clang-format on

QString iniPath(const QString& appDir) { return AppPaths(appDir).iniPath(); }

// The text of a table value. A value derived from another setting reads it
// from `settings`, which must hold that setting already.
QString resolve(const SettingValue& value, const QString& appDir, const Settings& settings) {
  // None gives an empty text, and AppDirPlus appends the text to appDir exactly as given.
  // DefaultPasswordBase64 is the only kind that reads `settings`.
  switch (value.kind) {
    case Kind::None:
      return {};
    case Kind::Literal:
      return QString::fromUtf8(value.text);
    case Kind::AppDirPlus:
      return appDir + QString::fromUtf8(value.text);
    case Kind::DefaultPasswordBase64:
      return EncodeBase64Text(settings.DefaultDBPassword);
  }
  // Reached only if `kind` holds a value outside the enum.
  return {};
}

// Selects the second pass of readSettings; only the kDefaultPassword cells answer true.
bool dependsOnSettings(const SettingValue& value) {
  return value.kind == Kind::DefaultPasswordBase64;
}

// Stores `text` into the row's member; an Int or Flag text that is not an
// integer gives the row's (literal) default.
void assign(Settings& settings, const SettingKey& row, const QString& text) {
  // Falls back to the row's default text, never to the file's text: FontSize read as "big" gives
  // toInt("8") = 8.
  auto toInt = [&](const QString& t) {
    bool ok = false;
    // Surrounding spaces are allowed, so " 12 " reads as 12. Only base 10 is accepted, so "0x10"
    // is not a number.
    const int v = t.trimmed().toInt(&ok, 10);
    return ok ? v : QString::fromUtf8(row.defaultValue.text).toInt();
  };
  // The variant holds a pointer to member. The lambda is instantiated once per alternative and
  // picks the conversion from the member's type at compile time.
  std::visit(
      [&](auto member) {
        using T = std::decay_t<decltype(settings.*member)>;
        // A bool member is true for any non-zero integer: "2" gives true, while "abc" falls back
        // to the default "0" and so gives false.
        if constexpr (std::is_same_v<T, QString>)
          settings.*member = text;
        else if constexpr (std::is_same_v<T, int>)
          settings.*member = toInt(text);
        else
          settings.*member = toInt(text) != 0;
      },
      row.member);
}

// Every key from the document, its default when missing.
Settings readSettings(const IniDocument& doc, const QString& appDir) {
  // Members start at their in-class values, but every member has a row in kKeys, so each one is
  // overwritten below.
  Settings s;
  // Keys whose default derives from another setting come last, once that
  // setting has been read.
  for (int pass = 0; pass < 2; ++pass) {
    for (const SettingKey& row : kKeys) {
      // Pass 0 takes every row whose default stands alone, and pass 1 only the derived ones. A PWD
      // missing from the file is therefore built from DefaultDBPassword as already read from the
      // file or defaulted.
      if (dependsOnSettings(row.defaultValue) != (pass == 1)) continue;
      const QString section = QLatin1String(row.section);
      const QString key = QLatin1String(row.key);
      // A key present in the file wins even when its text is empty. The default applies only to a
      // missing key or, for Int and Flag keys, to a text that is not an integer.
      assign(s, row,
             doc.hasKey(section, key) ? doc.readString(section, key)
                                      : resolve(row.defaultValue, appDir, s));
    }
  }
  return s;
}

// Records the message only when the caller gave a place for it, and returns false so that callers
// can return its result directly.
bool fail(QString* error, const QString& message) {
  if (error) *error = message;
  return false;
}

// The file holds the server password (PWD): readable by its owner only.
// Later rewrites keep these permissions (QSaveFile carries them over).
bool keepPrivate(const IniFile& ini, bool written) {
  // Only a successful write of a file that holds PWD narrows the permissions; a failed permission
  // change is not reported.
  if (written && ini.hasKey(QStringLiteral("Servercfg"), QStringLiteral("PWD")))
    QFile::setPermissions(ini.path(), QFile::ReadOwner | QFile::WriteOwner);
  // Passes the write's result through unchanged.
  return written;
}

}  // namespace

// Maps only the three enumerator values; DBType = 0 or any other number gives nullopt.
std::optional<ConnectionMode> parseConnectionMode(int dbType) {
  switch (dbType) {
    case int(ConnectionMode::Local):
      return ConnectionMode::Local;
    case int(ConnectionMode::Network):
      return ConnectionMode::Network;
    case int(ConnectionMode::Cloud):
      return ConnectionMode::Cloud;
  }
  return std::nullopt;
}

// Encodes the UTF-8 bytes, so non-ASCII text survives, and the result is pure ASCII.
QString EncodeBase64Text(const QString& plain) {
  return QString::fromLatin1(plain.toUtf8().toBase64());
}

QString DecodeBase64Text(const QString& encoded) {
  // Characters outside Latin-1 become '?', which is not Base64 either.
  const auto decoded =
      QByteArray::fromBase64Encoding(encoded.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  // On a decoding error the result converts to false. The empty text then stands for failure, as
  // it also does for an empty input.
  if (!decoded) return {};
  // Stateless keeps nothing between calls, so the whole byte run is judged at once and hasError
  // reflects all of it.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = utf8(*decoded);
  return utf8.hasError() ? QString() : text;
}

SettingType SettingKey::type() const {
  // The indexes follow the order of the alternatives in the member variant: 0 is QString, 1 is
  // int, 2 is bool. Reordering that variant changes every key's type.
  switch (member.index()) {
    case 0:
      return SettingType::Text;
    case 1:
      return SettingType::Int;
    default:
      return SettingType::Flag;
  }
}

const std::vector<SettingKey>& settingKeys() { return kKeys; }

// Linear search in table order returning the first row whose name matches regardless of case, so
// "pwd" finds PWD.
const SettingKey* findSettingKey(const QString& key) {
  for (const SettingKey& row : kKeys)
    if (key.compare(QLatin1String(row.key), Qt::CaseInsensitive) == 0) return &row;
  return nullptr;
}

// An empty document has no keys, so every row takes its default through the same two-pass path as
// a real file.
Settings defaultSettings(const QString& appDir) { return readSettings(IniDocument(), appDir); }

bool writeFirstRunValues(const QString& appDir, QString* error) {
  // Keys missing from an existing file are not added here; on reading they take their defaults.
  const IniFile ini(iniPath(appDir));
  if (ini.exists()) return true;
  // First-run values are resolved against the defaults, so kDefaultPassword writes the Base64 form
  // of the default DefaultDBPassword.
  const Settings defaults = defaultSettings(appDir);
  IniDocument doc;
  for (const SettingKey& row : kKeys) {
    // Keys marked kNotWritten are left out of the new file.
    if (row.firstRunValue.kind == Kind::None) continue;
    if (!doc.writeString(QLatin1String(row.section), QLatin1String(row.key),
                         resolve(row.firstRunValue, appDir, defaults), error))
      return false;
  }
  // The permissions are narrowed only when the save succeeded.
  return keepPrivate(ini, ini.save(doc, error));
}

Settings loadSettings(const QString& appDir, QString* error) {
  QString problem;
  // A failure to create the file is kept in `problem`, and the load is still attempted.
  writeFirstRunValues(appDir, &problem);
  // The load reports into `problem` only while it is still empty, so `error` carries the first
  // failure. Keys missing from whatever document the load returns take their defaults.
  const IniDocument doc = IniFile(iniPath(appDir)).load(problem.isEmpty() ? &problem : nullptr);
  if (error) *error = problem;

  return readSettings(doc, appDir);
}

namespace {

// The text to write for `key`, or nullopt (with `error`) when the key is
// unknown or the value does not suit its type.
std::optional<QString> settingText(const QString& key, const QString& value,
                                   const SettingKey** rowOut, QString* error) {
  const SettingKey* row = findSettingKey(key);
  if (!row) {
    fail(error, QStringLiteral("未知的配置项：%1").arg(key));
    return std::nullopt;
  }
  // The trimmed text is what gets checked. Int and Flag keys store it, while a Text key keeps the
  // caller's value untouched, spaces included.
  const QString text = value.trimmed();
  bool ok = true;
  switch (row->type()) {
    case SettingType::Text:
      break;
    case SettingType::Int:
      // Only the success flag matters; a number out of int range also fails.
      text.toInt(&ok, 10);
      break;
    case SettingType::Flag:
      // The value must be exactly "0" or "1" after trimming. "true" and "2" are refused here,
      // although reading would take "2" as true.
      ok = text == QLatin1String("0") || text == QLatin1String("1");
      break;
  }
  if (!ok) {
    // The message quotes the value as the caller gave it, untrimmed.
    fail(error, QStringLiteral("配置项 %1 的值无效：%2").arg(key, value));
    return std::nullopt;
  }
  *rowOut = row;
  return row->type() == SettingType::Text ? value : text;
}

}  // namespace

bool saveSetting(const QString& appDir, const QString& key, const QString& value, QString* error) {
  return saveSettings(appDir, {{key, value}}, error);
}

bool saveSettings(const QString& appDir, const QList<QPair<QString, QString>>& values,
                  QString* error) {
  // Every value is checked before the file is opened, so one bad key or value means nothing is
  // written.
  std::vector<std::pair<const SettingKey*, QString>> rows;
  for (const auto& [key, value] : values) {
    const SettingKey* row = nullptr;
    const std::optional<QString> text = settingText(key, value, &row, error);
    if (!text) return false;
    rows.emplace_back(row, *text);
  }
  const IniFile ini(iniPath(appDir));
  // All rows go into one update of the file, and the first writeString failure makes the callback
  // return false.
  return keepPrivate(ini, ini.update(
                              [&](IniDocument& doc) {
                                for (const auto& [row, text] : rows)
                                  if (!doc.writeString(QLatin1String(row->section),
                                                       QLatin1String(row->key), text, error))
                                    return false;
                                return true;
                              },
                              error));
}

// Goes through the text overload, so the number passes the same type check; for a Flag key only 0
// and 1 pass.
bool saveSetting(const QString& appDir, const QString& key, int value, QString* error) {
  return saveSetting(appDir, key, QString::number(value), error);
}

// Unlike saveSetting, there is no type check here: a bad Int or Flag text takes the key's default
// through assign.
bool applySetting(Settings& settings, const QString& key, const QString& text) {
  const SettingKey* row = findSettingKey(key);
  if (!row) return false;
  assign(settings, *row, text);
  return true;
}

}  // namespace qm
