/*
 * Checks ensurePrivateDir and userRuntimeDir on POSIX. A per-user folder must be created with mode
 * 0700. Anything already at that path must be refused, without being touched, when it is a link, a
 * file, a folder open to others or a folder owned by another user. The error must name the path
 * and the reason. userRuntimeDir is checked with environment variables swapped in and restored
 * around each call.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include "engine/common/PrivateDir.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace qm;

namespace {

mode_t modeOf(const QString& path) {
  struct stat st {};
  // lstat describes a link itself and not its target. A missing path gives 0, and the mask keeps
  // only the permission bits.
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

void setMode(const QString& path, mode_t mode) {
  // On failure, QVERIFY here returns only from this helper; the failure is recorded and the
  // calling test goes on.
  QVERIFY(::chmod(QFile::encodeName(path).constData(), mode) == 0);
}

}  // namespace

// What another local user could have left in a shared place before the
// program first runs; each must be refused, and left as it was.
class TestPrivateDir : public QObject {
  Q_OBJECT
 private slots:
  void ownFolderIsMadeAndKept() {
    QTemporaryDir tmp;
    // Neither parent level exists yet, so ensurePrivateDir must create the whole chain.
    const QString dir = tmp.filePath("a/b/quillmar");
    QString error;
    QVERIFY2(ensurePrivateDir(dir, &error), qPrintable(error));
    QVERIFY(QFileInfo(dir).isDir());
    QCOMPARE(modeOf(dir), mode_t(0700));
    QVERIFY2(ensurePrivateDir(dir, &error), qPrintable(error));  // again: as it is
  }

  void preparedByAnotherIsRefused_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    // reason is a piece of text that the error message must contain.
    QTest::newRow("link to the victim's folder") << "link" << "符号链接";
    QTest::newRow("link to nowhere") << "dangling" << "符号链接";
    QTest::newRow("open to everyone") << "0777" << "0700";
    QTest::newRow("readable by others") << "0755" << "0700";
    QTest::newRow("a file") << "file" << "不是文件夹";
    QTest::newRow("another user's folder") << "foreign" << "另一个用户";
  }

  void preparedByAnotherIsRefused() {
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir tmp;
    const QString victim = tmp.filePath("victim");
    // The victim folder and its file are what a link could expose; they are checked at the end to
    // show that nothing reached them.
    QVERIFY(QDir().mkpath(victim));
    setMode(victim, 0700);
    QFile own(victim + "/own.txt");
    QVERIFY(own.open(QIODevice::WriteOnly));
    own.write("mine");
    own.close();
    const QString dir = tmp.filePath("quillmar");
    if (kind == "link") {
      QVERIFY(QFile::link(victim, dir));
    } else if (kind == "dangling") {
      QVERIFY(QFile::link(tmp.filePath("nowhere"), dir));
    } else if (kind == "file") {
      QFile f(dir);
      QVERIFY(f.open(QIODevice::WriteOnly));
    } else {
      QVERIFY(QDir().mkpath(dir));
      // Folder kinds other than the two open modes, including foreign, start at 0700, so the
      // foreign row can fail only on ownership.
      setMode(dir, kind == "0755" ? 0755 : kind == "0777" ? 0777 : 0700);
      if (kind == "foreign") {
        // Giving the folder to another uid needs root, so without root the row is skipped.
        if (::getuid() != 0) QSKIP("giving a folder to another user needs root");
        QVERIFY(::chown(QFile::encodeName(dir).constData(), 65534, 65534) == 0);
      }
    }
    // The mode is taken before the call so it can be compared afterwards; for a link this is the
    // link's own mode.
    const mode_t before = modeOf(dir);
    QString error;
    QVERIFY(!ensurePrivateDir(dir, &error));
    QVERIFY2(error.contains(reason), qPrintable(error));
    // The error must name the path with native separators.
    QVERIFY2(error.contains(QDir::toNativeSeparators(dir)), qPrintable(error));
    // Nothing was changed, neither the folder nor what a link points at.
    QCOMPARE(modeOf(dir), before);
    QCOMPARE(modeOf(victim), mode_t(0700));
    QCOMPARE(QDir(victim).entryList(QDir::Files), QStringList{"own.txt"});
    // The dangling link must not be followed to create its target.
    QVERIFY(!QFileInfo::exists(tmp.filePath("nowhere")));
  }

  // $XDG_RUNTIME_DIR when set, else the cache folder; $TMPDIR never counts.
  void runtimeFolderIgnoresTmpdir_data() {
    QTest::addColumn<bool>("runtimeSet");
    QTest::newRow("XDG_RUNTIME_DIR") << true;
    QTest::newRow("cache folder") << false;
  }

  void runtimeFolderIgnoresTmpdir() {
    QFETCH(bool, runtimeSet);
    QTemporaryDir runtime, cache, tmpA, tmpB;
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray oldCache = qgetenv("XDG_CACHE_HOME");
    const QByteArray oldTmp = qgetenv("TMPDIR");
    if (runtimeSet)
      qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    else
      qunsetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    qputenv("TMPDIR", QFile::encodeName(tmpA.path()));
    // The two calls differ only in TMPDIR, so equal results show that TMPDIR plays no part.
    const QString a = userRuntimeDir();
    qputenv("TMPDIR", QFile::encodeName(tmpB.path()));
    const QString b = userRuntimeDir();
    auto restore = [](const char* name, const QByteArray& v) {
      if (v.isNull())
        qunsetenv(name);
      else
        qputenv(name, v);
    };
    // The environment is put back before any QCOMPARE, because a failing QCOMPARE returns from the
    // slot at once and would leave the variables changed for later tests.
    restore("XDG_RUNTIME_DIR", oldRuntime);
    restore("XDG_CACHE_HOME", oldCache);
    restore("TMPDIR", oldTmp);
    QCOMPARE(a, b);
    // The result is the chosen base folder plus a fixed name, created with mode 0700.
    QCOMPARE(a, QDir((runtimeSet ? runtime : cache).path()).filePath("quillmar"));
    QCOMPARE(modeOf(a), mode_t(0700));
  }

  void runtimeFolderTakenOverIsRefused() {
    QTemporaryDir runtime, elsewhere;
    // A link placed at the runtime path beforehand must make userRuntimeDir return an empty path
    // with a symlink error.
    QVERIFY(QFile::link(elsewhere.path(), runtime.filePath("quillmar")));
    const QByteArray old = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    QString error;
    const QString dir = userRuntimeDir(&error);
    qputenv("XDG_RUNTIME_DIR", old);
    QVERIFY(dir.isEmpty());
    QVERIFY2(error.contains("符号链接"), qPrintable(error));
  }
};

QTEST_GUILESS_MAIN(TestPrivateDir)
#include "tst_privatedir.moc"
