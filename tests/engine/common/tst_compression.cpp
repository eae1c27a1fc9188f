/*
 * Tests the qm helpers that pack and unpack account-set backups. CompressStream and
 * DecompressStream rewrite a QByteArray in place, while CompressFile and DecompressFile do the
 * same between files in 1 MiB blocks, with an optional progress callback that can cancel. The
 * format is a four-byte signed little-endian original length followed by a zlib stream, and it is
 * checked against zlib's own uncompress. Failure tests require refused input to leave the buffer
 * unchanged, and a failed file operation to report an error while leaving no destination and no
 * temporary file. A detail overload with an explicit size limit lets the limit be tested on a
 * small file.
 */
#include <zlib.h>

#include <QtTest>

#include "engine/common/Compression.h"

namespace {

// Repeatable bytes that compress poorly, mixed with runs that compress well.
QByteArray sample(qint64 size, quint32 seed) {
  QByteArray data(size, '\0');
  QRandomGenerator rng(seed);
  for (qint64 i = 0; i < size; ++i)
    data[i] = (i / 4096) % 3 == 0 ? char('A' + i % 7) : char(rng.bounded(256));
  return data;
}

QByteArray readAll(const QString& path) {
  QFile f(path);
  // An unreadable file yields an empty array, which then fails any comparison with real content.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& data) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

QByteArray packed(const QByteArray& original) {
  QByteArray data = original;
  // Failure gives an empty array so callers can test the result with isEmpty.
  return qm::CompressStream(data) ? data : QByteArray();
}

}  // namespace

class TestCompression : public QObject {
  Q_OBJECT
 private slots:
  void streamRoundTrip_data();
  void streamRoundTrip();
  void emptyRefused();
  void damagedRefused_data();
  void damagedRefused();
  void fileRoundTripInBlocks();
  void cancelKeepsDestination();
  void sizeLimit();
  void missingSource();

 private:
  QTemporaryDir dir_;
};

void TestCompression::streamRoundTrip_data() {
  QTest::addColumn<QByteArray>("original");
  QTest::newRow("one byte") << QByteArray("x");
  QByteArray all;
  for (int i = 0; i < 256; ++i) all += char(i);
  QTest::newRow("every byte value") << all;
  QTest::newRow("text") << QStringLiteral("账套备份 backup ").repeated(1000).toUtf8();
  // Three MiB plus 17 bytes is not a whole number of blocks, so a final partial block is
  // exercised.
  QTest::newRow("3 MiB") << sample(3 * 1024 * 1024 + 17, 1);
}

void TestCompression::streamRoundTrip() {
  QFETCH(QByteArray, original);
  QByteArray data = original;
  QVERIFY(qm::CompressStream(data));

  // The form: signed little-endian length, then a best-compression zlib
  // stream that zlib itself reads back.
  QCOMPARE(qFromLittleEndian<qint32>(data.constData()), qint32(original.size()));
  // 0x78 0xDA is the zlib header for maximum compression, right after the length prefix.
  QCOMPARE(quint8(data[4]), quint8(0x78));
  QCOMPARE(quint8(data[5]), quint8(0xDA));
  // uncompress needs a destination sized in advance; using the original size also makes any size
  // mismatch fail.
  QByteArray direct(original.size(), '\0');
  uLongf directSize = uLongf(direct.size());
  QCOMPARE(uncompress(reinterpret_cast<Bytef*>(direct.data()), &directSize,
                      reinterpret_cast<const Bytef*>(data.constData()) + 4, uLong(data.size() - 4)),
           Z_OK);
  QCOMPARE(direct, original);

  QVERIFY(qm::DecompressStream(data));
  QCOMPARE(data, original);
}

void TestCompression::emptyRefused() {
  QByteArray empty;
  QVERIFY(!qm::CompressStream(empty));
  // Empty input is refused in both directions.
  QVERIFY(!qm::DecompressStream(empty));
  // A refused call must not leave anything in the buffer.
  QVERIFY(empty.isEmpty());
}

void TestCompression::damagedRefused_data() {
  QTest::addColumn<QByteArray>("content");
  const QByteArray original = sample(200000, 2);
  const QByteArray good = packed(original);
  QVERIFY(!good.isEmpty());
  // Rewrites only the length prefix and keeps the zlib stream intact, so the declared length must
  // match the inflated size exactly.
  auto withLength = [&](qint32 length) {
    QByteArray d = good;
    qToLittleEndian(length, d.data());
    return d;
  };
  QByteArray flipped = good;
  // Flipping bit 6 of a middle byte damages the deflate data itself rather than the header or
  // trailer.
  flipped[good.size() / 2] = char(flipped[good.size() / 2] ^ 0x40);
  QByteArray badChecksum = good;
  // The last byte is part of zlib's Adler-32 trailer, so this row proves the checksum is verified.
  badChecksum[good.size() - 1] = char(badChecksum[good.size() - 1] ^ 0x01);

  QTest::newRow("shorter than the length") << good.left(3);
  QTest::newRow("length only") << good.left(4);
  QTest::newRow("negative length") << withLength(-1);
  QTest::newRow("length one too big") << withLength(original.size() + 1);
  QTest::newRow("length one too small") << withLength(original.size() - 1);
  QTest::newRow("flipped bit") << flipped;
  QTest::newRow("bad checksum") << badChecksum;
  QTest::newRow("truncated") << good.left(good.size() - 10);
  // Extra bytes after a complete stream must be rejected, not ignored.
  QTest::newRow("bytes after the stream") << good + QByteArray("junk");
  // A plausible length of 5 followed by plain text that is no zlib stream.
  QTest::newRow("not zlib") << QByteArray("\x05\0\0\0hello", 9);
}

// Every damaged form is refused in memory (content unchanged) and as a file
// (no destination written, an error for the operator).
void TestCompression::damagedRefused() {
  QFETCH(QByteArray, content);
  QByteArray data = content;
  QVERIFY(!qm::DecompressStream(data));
  QCOMPARE(data, content);

  const QString source = dir_.filePath(QStringLiteral("damaged.bak"));
  const QString target = dir_.filePath(QStringLiteral("damaged.fdb"));
  // Removing an old target makes the absence check below refer to this row alone.
  QFile::remove(target);
  QVERIFY(writeAll(source, content));
  QString error;
  QVERIFY(!qm::DecompressFile(source, target, &error));
  QVERIFY(!error.isEmpty());
  QVERIFY(!QFile::exists(target));
}

void TestCompression::fileRoundTripInBlocks() {
  const QByteArray original = sample(5 * 1024 * 1024 + 123, 3);
  const QString source = dir_.filePath(QStringLiteral("演示账套.FDB"));
  const QString packedPath = dir_.filePath(QStringLiteral("backup.bak"));
  const QString restored = dir_.filePath(QStringLiteral("restored.FDB"));
  QVERIFY(writeAll(source, original));

  QList<qint64> seen;
  QString error;
  QVERIFY2(qm::CompressFile(source, packedPath, &error,
                            [&](qint64 done, qint64 total) {
                              // Returning false cancels, so a wrong total makes compression fail
                              // instead of passing unnoticed.
                              if (total != original.size()) return false;
                              seen << done;
                              return true;
                            }),
           qPrintable(error));
  // Five MiB plus 123 bytes is five full 1 MiB blocks and one partial, giving six calls, the last
  // reporting the full size.
  QCOMPARE(seen.size(), 6);  // one call per 1 MiB block
  QCOMPARE(seen.last(), qint64(original.size()));
  QVERIFY(std::is_sorted(seen.begin(), seen.end()));

  // The file is the same form as the in-memory one.
  QByteArray fromFile = readAll(packedPath);
  QVERIFY(qm::DecompressStream(fromFile));
  QCOMPARE(fromFile, original);

  QVERIFY2(qm::DecompressFile(packedPath, restored, &error), qPrintable(error));
  QCOMPARE(readAll(restored), original);
}

void TestCompression::cancelKeepsDestination() {
  const QString source = dir_.filePath(QStringLiteral("big.FDB"));
  const QString target = dir_.filePath(QStringLiteral("existing.bak"));
  QVERIFY(writeAll(source, sample(3 * 1024 * 1024, 4)));
  QByteArray previous("previous backup");
  QVERIFY(qm::CompressStream(previous));
  QVERIFY(writeAll(target, previous));
  const QStringList before = QDir(dir_.path()).entryList(QDir::Files);

  int calls = 0;
  QString error;
  // The first call allows progress and the second refuses, so cancellation happens mid-file after
  // a block has been processed.
  QVERIFY(!qm::CompressFile(source, target, &error, [&](qint64, qint64) { return ++calls < 2; }));
  QVERIFY(!error.isEmpty());
  QCOMPARE(calls, 2);
  // The earlier backup must be untouched, so output cannot go straight into the target.
  QCOMPARE(readAll(target), previous);
  // An unchanged listing shows that any temporary file is removed on cancel.
  QCOMPARE(QDir(dir_.path()).entryList(QDir::Files), before);  // no temporary left
}

void TestCompression::sizeLimit() {
  const QString source = dir_.filePath(QStringLiteral("limit.FDB"));
  const QString target = dir_.filePath(QStringLiteral("limit.bak"));
  QVERIFY(writeAll(source, sample(1001, 5)));
  QString error;
  // A 1001-byte source against a limit of 1000; the message must include the actual size.
  QVERIFY(!qm::detail::CompressFile(source, target, &error, {}, 1000));
  QVERIFY2(error.contains(QStringLiteral("文件太大")) && error.contains(QStringLiteral("1001")),
           qPrintable(error));
  QVERIFY(!QFile::exists(target));

  // The limit is inclusive: a source exactly at it is accepted.
  QVERIFY2(qm::detail::CompressFile(source, target, &error, {}, 1001), qPrintable(error));
  QVERIFY(QFile::exists(target));
  // The real limit is the largest value the signed 32-bit length prefix can hold.
  QCOMPARE(qm::detail::kMaxBackupLength, qint64(2147483647));
}

void TestCompression::missingSource() {
  QString error;
  const QString target = dir_.filePath(QStringLiteral("none.bak"));
  QVERIFY(!qm::CompressFile(dir_.filePath(QStringLiteral("none")), target, &error));
  QVERIFY(!error.isEmpty());
  // Decompressing a missing source must not create the target either.
  QVERIFY(!qm::DecompressFile(dir_.filePath(QStringLiteral("none")), target, &error));
  QVERIFY(!QFile::exists(target));

  const QString empty = dir_.filePath(QStringLiteral("empty.FDB"));
  QVERIFY(writeAll(empty, {}));
  // An empty source is refused like empty data in memory.
  QVERIFY(!qm::CompressFile(empty, target, &error));
  QVERIFY(!QFile::exists(target));
}

QTEST_APPLESS_MAIN(TestCompression)
#include "tst_compression.moc"
