/*
 * Writes data files without following links and without overwriting files the caller did not
 * allow. SafeOutputFile is used as open, then any number of writes, then commit. open checks the
 * destination and makes a hidden temporary file beside it. write appends to that file. commit
 * syncs it, checks the destination again and puts the file in place. Any failure, cancel or
 * destruction before commit removes the temporary file. IsBackupFileHeader decides which existing
 * files ReplaceBackup may overwrite.
 */
#include "engine/common/SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace qm {

namespace {

QString systemReason() { return QString::fromLocal8Bit(std::strerror(errno)); }

QByteArray encoded(const QString& path) { return QFile::encodeName(path); }

bool fail(QString* error, const QString& message) {
  if (error) *error = message;
  return false;
}

}  // namespace

bool IsBackupFileHeader(const char* data, qint64 length) {
  if (length < 6) return false;
  // The first four bytes, read little-endian, must not be negative, and a zlib header follows at
  // offset 4. For example, CMF 0x78 and FLG 0x9C pass: the method is 8, the window field is 7, and
  // 0x789C = 30876 = 31 × 996.
  if (qFromLittleEndian<qint32>(data) < 0) return false;
  const auto cmf = static_cast<unsigned char>(data[4]);
  const auto flg = static_cast<unsigned char>(data[5]);
  // zlib: deflate with a window of at most 32 KiB, header check bits.
  return (cmf & 0x0F) == 8 && (cmf >> 4) <= 7 && (cmf * 256 + flg) % 31 == 0;
}

bool LooksLikeBackupFile(const QString& path) {
  // O_NOFOLLOW makes a link fail to open, and O_NONBLOCK keeps a FIFO from blocking the open.
  // fstat then checks the file that was actually opened. A file shorter than six bytes reads short
  // and gives false.
  const int fd = ::open(encoded(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  char head[6];
  const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                  ::read(fd, head, sizeof head) == ssize_t(sizeof head) &&
                  IsBackupFileHeader(head, sizeof head);
  ::close(fd);
  return ok;
}

QString DestinationProblem(const QString& destination, ExistingFile existing) {
  struct stat st {};
  // lstat looks at the name itself. A missing destination is no problem; any other lstat error is
  // reported.
  if (::lstat(encoded(destination).constData(), &st) != 0) {
    if (errno == ENOENT) return {};
    return QStringLiteral("无法查看文件 %1：%2").arg(destination, systemReason());
  }
  if (S_ISLNK(st.st_mode))
    return QStringLiteral("%1 是一个符号链接，不能写到链接指向的文件。").arg(destination);
  if (!S_ISREG(st.st_mode)) return QStringLiteral("%1 不是普通文件。").arg(destination);
  if (existing == ExistingFile::Refuse) return QStringLiteral("文件已经存在：%1").arg(destination);
  if (!LooksLikeBackupFile(destination))
    return QStringLiteral("%1 已经存在，而且不是备份文件，不能覆盖。").arg(destination);
  return {};
}

SafeOutputFile::SafeOutputFile(QString destination, ExistingFile existing)
    : destination_(std::move(destination)), existing_(existing) {}

SafeOutputFile::~SafeOutputFile() { cancel(); }

bool SafeOutputFile::open(QString* error) {
  cancel();
  const QString problem = DestinationProblem(destination_, existing_);
  if (!problem.isEmpty()) return fail(error, problem);
  const QFileInfo info(destination_);
  // The temporary file sits in the destination's own folder, so the final rename or link stays
  // within one file system.
  QByteArray pattern =
      encoded(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
  // mkostemp creates the file exclusively: a link planted under the name is
  // refused, never followed.
  fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd_ < 0)
    return fail(error, QStringLiteral("无法建立文件（%1：%2）").arg(destination_, systemReason()));
  temporary_ = QFile::decodeName(pattern);
  // mkostemp makes the file with mode 0600; fchmod sets kAccountSetMode through the descriptor,
  // not by name.
  if (::fchmod(fd_, kAccountSetMode) != 0) {
    const QString reason = systemReason();
    cancel();
    return fail(error, QStringLiteral("无法设置文件权限（%1：%2）").arg(destination_, reason));
  }
  return true;
}

bool SafeOutputFile::write(const char* data, qint64 length, QString* error) {
  if (fd_ < 0) return fail(error, QStringLiteral("文件没有打开：%1").arg(destination_));
  // write may take fewer bytes than asked, or be interrupted, so the loop goes on from where it
  // stopped until every byte is written.
  while (length > 0) {
    const ssize_t n = ::write(fd_, data, size_t(length));
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(error,
                  QStringLiteral("写入文件失败（%1：%2）").arg(destination_, systemReason()));
    }
    data += n;
    length -= n;
  }
  return true;
}

bool SafeOutputFile::commit(QString* error) {
  if (fd_ < 0) return fail(error, QStringLiteral("文件没有打开：%1").arg(destination_));
  if (::fsync(fd_) != 0 || ::close(fd_) != 0) {
    // fd_ is cleared before cancel so the descriptor is not closed a second time. The reason is
    // read before cancel's own calls can change errno.
    fd_ = -1;
    const QString reason = systemReason();
    cancel();
    return fail(error, QStringLiteral("写入文件失败（%1：%2）").arg(destination_, reason));
  }
  fd_ = -1;
  // The destination is checked again because it may have changed while the file was being written.
  const QString problem = DestinationProblem(destination_, existing_);
  if (!problem.isEmpty()) {
    cancel();
    return fail(error, problem);
  }
  const QByteArray from = encoded(temporary_), to = encoded(destination_);
  // Without a file to replace, a hard link makes the name only if it is
  // still free; a rename replaces the name itself, never what it links to.
  const bool placed = existing_ == ExistingFile::Refuse
                          ? ::link(from.constData(), to.constData()) == 0
                          : ::rename(from.constData(), to.constData()) == 0;
  if (!placed) {
    const QString reason = systemReason();
    cancel();
    return fail(error, QStringLiteral("无法写入文件（%1：%2）").arg(destination_, reason));
  }
  // After link the data has two names; removing the temporary one leaves only the destination.
  if (existing_ == ExistingFile::Refuse) ::unlink(from.constData());
  temporary_.clear();
  return true;
}

void SafeOutputFile::cancel() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.isEmpty()) ::unlink(encoded(temporary_).constData());
  temporary_.clear();
}

bool CopyDataFile(const QString& from, const QString& to, QString* error) {
  QFile in(from);
  if (!in.open(QIODevice::ReadOnly))
    return fail(error,
                QStringLiteral("复制文件失败（%1 → %2）：%3").arg(from, to, in.errorString()));
  SafeOutputFile out(to, ExistingFile::Refuse);
  QString why;
  if (!out.open(&why))
    return fail(error, QStringLiteral("复制文件失败（%1 → %2）：%3").arg(from, to, why));
  // On any early return, out's destructor removes the temporary file, so a failed copy puts
  // nothing at `to`.
  std::vector<char> block(1 << 20);
  for (;;) {
    const qint64 n = in.read(block.data(), qint64(block.size()));
    if (n < 0)
      return fail(error,
                  QStringLiteral("复制文件失败（%1 → %2）：%3").arg(from, to, in.errorString()));
    if (n == 0) break;
    if (!out.write(block.data(), n, &why))
      return fail(error, QStringLiteral("复制文件失败（%1 → %2）：%3").arg(from, to, why));
  }
  if (!out.commit(&why))
    return fail(error, QStringLiteral("复制文件失败（%1 → %2）：%3").arg(from, to, why));
  return true;
}

}  // namespace qm
