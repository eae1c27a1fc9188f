#pragma once
// Work on hostile input run in a forked child under limits: `memoryBytes`
// of address space above what the test process already maps, and
// `cpuSeconds` of processor time (SIGXCPU past it). The bound is the
// limit, never a clock in the test: work that needs more memory fails its
// allocation, work that runs away is stopped.
//
//   LimitedRun r = runLimited(256 << 20, 20, [&] { return readWorkbook(p).path.toUtf8(); });
//   QVERIFY2(r.finished, r.why());

#include <QByteArray>
#include <QFile>
#include <QString>
#include <functional>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qm::test {

struct LimitedRun {
  bool finished = false;  // the work returned (exit status 0)
  int exitCode = -1;      // 3: the work threw; 4: out of memory
  int signal = 0;         // SIGXCPU: the processor-time limit; SIGSEGV, SIGABRT: a crash
  QByteArray output;      // what the work returned, or the exception's text
  QByteArray why() const {
    return "exit " + QByteArray::number(exitCode) + ", signal " + QByteArray::number(signal) +
           ": " + output.left(300);
  }
};

inline qint64 mappedBytes() {
  QFile f(QStringLiteral("/proc/self/statm"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  return f.readAll().split(' ').value(0).toLongLong() * sysconf(_SC_PAGESIZE);
}

inline LimitedRun runLimited(qint64 memoryBytes, int cpuSeconds,
                             const std::function<QByteArray()>& work) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const qint64 base = mappedBytes();
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const rlimit mem{static_cast<rlim_t>(base + memoryBytes), static_cast<rlim_t>(base + memoryBytes)};
    setrlimit(RLIMIT_AS, &mem);
    const rlimit cpu{static_cast<rlim_t>(cpuSeconds), static_cast<rlim_t>(cpuSeconds + 1)};
    setrlimit(RLIMIT_CPU, &cpu);
    int code = 0;
    QByteArray out;
    try {
      out = work();
    } catch (const std::bad_alloc&) {
      out = "bad_alloc";
      code = 4;
    } catch (const std::exception& e) {
      out = e.what();
      code = 3;
    }
    for (qsizetype at = 0; at < out.size();) {
      const ssize_t n = write(fds[1], out.constData() + at, static_cast<size_t>(out.size() - at));
      if (n <= 0) break;
      at += n;
    }
    _exit(code);
  }
  close(fds[1]);
  LimitedRun r;
  char buf[4096];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) r.output.append(buf, n);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
  r.finished = r.exitCode == 0;
  return r;
}

}  // namespace qm::test
