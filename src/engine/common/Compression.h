#pragma once
// The backup-file form: the original length L as a 4-byte little-endian
// signed integer, then one zlib stream (header and checksum, best
// compression) of the original bytes.

#include <QByteArray>
#include <QString>
#include <functional>

#include "engine/common/SafeFile.h"

namespace qm {

// Called after every block with the bytes of the source read so far and the
// source's size; returning false cancels the work.
using CompressionProgress = std::function<bool(qint64 done, qint64 total)>;

// Replaces the content by its backup-file form. False, content unchanged,
// for empty content, content of 2^31 bytes or more, or a zlib failure.
bool CompressStream(QByteArray& data);
// Replaces backup-file content by the original bytes. False, content
// unchanged, for empty or short content, a negative length, a corrupt or
// truncated stream, bytes after the stream's end, or a length that does not
// match what the stream holds.
bool DecompressStream(QByteArray& data);

// File variants, working in 1 MiB blocks without holding the file in memory.
// The result is written through a SafeOutputFile (common/SafeFile.h): with
// the account sets' mode, never through a link, and in place only when
// everything succeeded: on failure or cancel nothing changes at
// `destination`. CompressFile replaces only an existing backup file;
// DecompressFile writes only a name that is free. CompressFile refuses an
// empty source and one of 2^31 bytes or more before writing anything. On
// failure `error` (when given) gets a message for the operator with the
// technical reason.
bool CompressFile(const QString& source, const QString& destination, QString* error = nullptr,
                  const CompressionProgress& progress = {});
bool DecompressFile(const QString& source, const QString& destination, QString* error = nullptr,
                    const CompressionProgress& progress = {});

// Called with every block read from the source before it is compressed, with
// the block's offset in the source, so that a caller can mend bytes of the
// copy (the backup-state flag of a database's header page) without touching
// the source.
using BlockFilter = std::function<void(char* data, qint64 offset, qint64 length)>;
bool CompressFile(const QString& source, const QString& destination, QString* error,
                  const CompressionProgress& progress, const BlockFilter& filter,
                  ExistingFile existing = ExistingFile::ReplaceBackup);

// Reads a backup file through to its end and checks it as DecompressFile
// does, writing nothing. False, with the reason in `error`, when it is not a
// complete backup file.
bool VerifyBackupFile(const QString& source, QString* error = nullptr,
                      const CompressionProgress& progress = {});

namespace detail {
// The largest original the form can describe: the length is a signed 32-bit
// integer.
constexpr qint64 kMaxBackupLength = 0x7FFFFFFF;
// CompressFile with another size limit, so that the refusal can be tried on
// small files.
bool CompressFile(const QString& source, const QString& destination, QString* error,
                  const CompressionProgress& progress, qint64 maxLength,
                  const BlockFilter& filter = {},
                  ExistingFile existing = ExistingFile::ReplaceBackup);
}  // namespace detail

}  // namespace qm
