/*
 * Records the first termination request in an atomic and announces it through a self-pipe that the
 * program watches. The handler and requestTermination share one compare-and-swap on gSignal, so
 * only the first request counts. Only the handler ends the process at once on a second one.
 * watchTerminationSignals creates the pipe once and sets gWatching, which
 * reclaimTerminationSignals needs before it reinstalls the handlers.
 */
#include "engine/common/Termination.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

namespace qm {

namespace {

std::atomic<int> gSignal{0};
std::atomic<bool> gWatching{false};
int gPipe[2] = {-1, -1};

void onTerminationSignal(int sig) {
  int expected = 0;
  // A second signal finds the first one recorded and exits at once with 128 + the first: SIGINT,
  // then SIGTERM, exits with 130.
  if (!gSignal.compare_exchange_strong(expected, sig)) _exit(128 + expected);
  const char byte = 1;
  if (gPipe[1] >= 0) {
    const ssize_t written = ::write(gPipe[1], &byte, 1);
    (void)written;
  }
}

void install(int sig) {
  struct sigaction current {};
  ::sigaction(sig, nullptr, &current);
  // The handler is already ours, so the existing action is left as it is.
  if (current.sa_handler == onTerminationSignal) return;
  struct sigaction action {};
  action.sa_handler = onTerminationSignal;
  sigemptyset(&action.sa_mask);
  // SA_RESTART resumes the system calls that the signal interrupted.
  action.sa_flags = SA_RESTART;
  ::sigaction(sig, &action, nullptr);
}

}  // namespace

void watchTerminationSignals() {
  static std::once_flag once;
  std::call_once(once, [] {
    // The pipe is non-blocking, so the handler's write never blocks. If creating it fails, both
    // ends stay -1 and signals are recorded without a byte being written.
    if (::pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0) gPipe[0] = gPipe[1] = -1;
  });
  gWatching = true;
  install(SIGTERM);
  install(SIGINT);
}

void reclaimTerminationSignals() {
  if (!gWatching) return;
  install(SIGTERM);
  install(SIGINT);
}

int terminationSignal() { return gSignal.load(); }

int terminationExitStatus() { return 128 + gSignal.load(); }

int terminationFd() { return gPipe[0]; }

void requestTermination(int signal) {
  int expected = 0;
  if (!gSignal.compare_exchange_strong(expected, signal)) return;
  const char byte = 1;
  if (gPipe[1] >= 0) {
    const ssize_t written = ::write(gPipe[1], &byte, 1);
    (void)written;
  }
}

}  // namespace qm
