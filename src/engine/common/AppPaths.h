#pragma once
// The program folder (AppDir) and the layout beneath it.

#include <QString>

namespace qm {

// AppDir, always ending in "/", created when missing. The first that applies:
// the --appdir option given by the caller, the QUILLMAR_HOME environment
// variable, the executable's folder when writable and not an installed copy
// (share/quillmar beside its folder), and otherwise
// $XDG_DATA_HOME/quillmar (the generic data location). Empty, with `error`
// set, when the chosen folder cannot be created.
QString resolveAppDir(const QString& appDirOption, QString* error = nullptr);

// The folders and files of the program folder.
class AppPaths {
 public:
  // `appDir` gets a trailing "/" when it has none.
  explicit AppPaths(const QString& appDir);

  const QString& appDir() const { return appDir_; }
  QString iniPath() const { return appDir_ + QStringLiteral("SysSet.ini"); }
  QString dataDir() const { return appDir_ + QStringLiteral("data/"); }
  QString catalogPath() const { return dataDir() + QStringLiteral("MUTILDB.FDB"); }
  QString templatePath() const { return dataDir() + QStringLiteral("qmSale.FDB"); }
  // The file of an account set: data/NAME.FDB. Check the name with
  // IsValidAccountSetName first.
  QString accountSetPath(const QString& name) const {
    return dataDir() + name + QStringLiteral(".FDB");
  }
  QString backupDir() const { return appDir_ + QStringLiteral("Backup/"); }
  QString gridDbDir() const { return appDir_ + QStringLiteral("GridDB/"); }
  QString reportsDir() const { return appDir_ + QStringLiteral("Reports/"); }
  QString excelDir() const { return appDir_ + QStringLiteral("Excel/"); }

  // Creates data/, Backup/, GridDB/, Reports/ and Excel/ where missing.
  bool createFolders(QString* error = nullptr) const;

 private:
  QString appDir_;
};

// An account-set name becomes a file name and part of a connection string:
// refused when empty, longer than 100 characters or too long for a file
// name, ".", "..", starting with a dot, containing "/", "\", ":", NUL or
// control characters, or naming the template or the catalogue ("qmSale",
// "MUTILDB", any letter case). The one check for every command that takes an
// account-set name. `why` gets the reason for the operator.
bool IsValidAccountSetName(const QString& name, QString* why = nullptr);

namespace detail {
// resolveAppDir with its inputs given: `environment` is the value of
// QUILLMAR_HOME, `executableDir` the executable's folder (may be empty) and
// `dataLocation` the generic data location.
QString resolveAppDir(const QString& appDirOption, const QString& environment,
                      const QString& executableDir, const QString& dataLocation, QString* error);
}  // namespace detail

}  // namespace qm
