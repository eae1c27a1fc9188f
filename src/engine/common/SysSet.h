#pragma once
// SysSet.ini, the program's configuration file: one table of every key (its
// section, type, default when missing and the value written at the first
// run), the run's settings named after the keys, and their loading and
// saving. The file is opened and closed around every access.

#include <QString>
#include <optional>
#include <variant>
#include <vector>

namespace qm {

// How account sets are reached (key DBType). Values are compared exactly.
enum class ConnectionMode { Local = 326, Network = 929, Cloud = 912 };
// nullopt for any other value (the account-set chooser refuses it).
std::optional<ConnectionMode> parseConnectionMode(int dbType);

// Base64 of the text's UTF-8 bytes, the form of PWD in the file.
QString EncodeBase64Text(const QString& plain);
// The text whose UTF-8 bytes the Base64 text holds; empty when the text is
// not Base64 or does not hold UTF-8.
QString DecodeBase64Text(const QString& encoded);

// The run's settings, one member per key, holding what the file holds (PWD
// and UKEY stay in their stored Base64 form). Flags are true for any
// non-zero value. Start from defaultSettings() or loadSettings(): a
// default-constructed Settings is not the program's defaults.
struct Settings {
  // [FloatSet] display formats
  QString PriceSet, MoneySet, CountSet;
  // [SysSet]
  int DBType = 0;
  QString LastLoginUser, DefaultEmp, DefaultCK;
  bool ManType = false, AutoSpCode = false, AutoEmpCode = false, AutoCusCode = false;
  bool SavedPopPrint = false, SaveAndSh = false, iStockTip = false;
  bool iOutPriceInCos = false, iInPriceInCos = false, iShowZero = false, iShowWarning = false;
  bool SpState = false, SameSpName = false, SameSpKg = false;
  int iDefaultUI = 0;
  bool HelpTip = false;
  int FontSize = 0;
  bool iPage = false;
  int PageCount = 0;
  bool IfLogin = false;
  int MultiDB = 0;
  QString AutoDir, IME, Printer;
  bool printfClosefrm = false, reportsstate = false;
  int LockTimeout = 0;        // seconds a transaction waits for another operator's lock
  QString DefaultDBPassword;  // password of new account sets, shown in prompts
  // [Servercfg]
  QString ServerIP, ServerPort, LoginNetName, PWD, UKEY;

  // The database password of network mode, decoded from PWD.
  QString serverPassword() const { return DecodeBase64Text(PWD); }
};

enum class SettingType { Text, Int, Flag };

// A value in the table: a literal, or one derived from the program folder
// or from another setting.
struct SettingValue {
  enum class Kind {
    None,                   // not written at the first run
    Literal,                // `text`
    AppDirPlus,             // AppDir + `text`
    DefaultPasswordBase64,  // Base64 of the DefaultDBPassword setting
  };
  Kind kind = Kind::None;
  const char* text = "";
};

struct SettingKey {
  const char* section;
  const char* key;
  std::variant<QString Settings::*, int Settings::*, bool Settings::*> member;
  SettingValue defaultValue;   // used when the key is missing (or not a number)
  SettingValue firstRunValue;  // written when the file is created

  SettingType type() const;
};

// Every key of the file, in the order of the first-run file.
const std::vector<SettingKey>& settingKeys();
// The key's row, names compared without regard to case; nullptr when unknown.
const SettingKey* findSettingKey(const QString& key);

// Every setting at its default.
Settings defaultSettings(const QString& appDir);
// When AppDir + "SysSet.ini" does not exist, creates it with every key that
// has a first-run value; an existing file is left alone. False only when the
// file could not be written.
bool writeFirstRunValues(const QString& appDir, QString* error = nullptr);
// Writes the first-run file when missing, then reads every key (default when
// missing) in one access. A failure to write or read is reported in `error`
// and the defaults stand in for what could not be read.
Settings loadSettings(const QString& appDir, QString* error = nullptr);
// Writes one key into its section. The value must suit the key's type: an
// integer for Int keys, 0 or 1 for flags. False for an unknown key, an
// unsuitable value or a write failure.
bool saveSetting(const QString& appDir, const QString& key, const QString& value,
                 QString* error = nullptr);
bool saveSetting(const QString& appDir, const QString& key, int value, QString* error = nullptr);
// Sets the member of `settings` for the key from its text as the file would
// hold it (the key's default for an Int or Flag text that is not an integer),
// so that a caller can keep the run's settings in step with saveSetting.
// False for an unknown key.
bool applySetting(Settings& settings, const QString& key, const QString& text);

}  // namespace qm
