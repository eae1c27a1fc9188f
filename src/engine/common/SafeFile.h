#pragma once
// Files that hold a company's data (account sets, backups and every
// temporary copy of one) are written through SafeOutputFile: into a fresh
// temporary file beside the destination, made with the account sets' mode
// and never through a symbolic link, which is renamed to the destination
// only when it is complete. A symbolic link at the destination is refused,
// never followed, and so is any existing file the caller did not say may be
// replaced: a backup written to the name of another account set, or to a
// link pointing at one, cannot destroy it.

#include <QString>

namespace qm {

// rw-rw----: the owner and the group of the database server, nobody else.
inline constexpr unsigned kAccountSetMode = 0660;

// What may already be at the destination.
enum class ExistingFile {
  Refuse,         // nothing: the rename fails if a file of that name appears
  ReplaceBackup,  // only a backup file (IsBackupFileHeader), which is replaced
};

// True when the first bytes of `path` (a regular file, not followed through
// a link) are those of a backup file: a non-negative 4-byte length and a
// zlib header.
bool LooksLikeBackupFile(const QString& path);
bool IsBackupFileHeader(const char* data, qint64 length);

// Why the destination cannot be written (a link, not a regular file, a file
// that may not be replaced); empty when it can.
QString DestinationProblem(const QString& destination, ExistingFile existing);

class SafeOutputFile {
 public:
  SafeOutputFile(QString destination, ExistingFile existing);
  ~SafeOutputFile();  // removes the temporary file unless committed
  SafeOutputFile(const SafeOutputFile&) = delete;
  SafeOutputFile& operator=(const SafeOutputFile&) = delete;

  // Checks the destination and makes the temporary file. False with the
  // reason in `error`.
  bool open(QString* error);
  bool write(const char* data, qint64 length, QString* error);
  // Flushes the temporary file to disk and renames it to the destination
  // after checking the destination again.
  bool commit(QString* error);
  void cancel();
  const QString& destination() const { return destination_; }
  const QString& temporaryPath() const { return temporary_; }

 private:
  QString destination_;
  ExistingFile existing_;
  QString temporary_;
  int fd_ = -1;
};

// Copies `from` to `to` through a SafeOutputFile (`to` must not exist), so
// that the copy has the account sets' mode.
bool CopyDataFile(const QString& from, const QString& to, QString* error);

}  // namespace qm
