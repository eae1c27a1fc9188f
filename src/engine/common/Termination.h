#pragma once
// Clean ends on SIGTERM and SIGINT. Firebird's client library takes both
// signals for itself when it first attaches (and then only shuts its
// attachments down, leaving the process running), so a program that asked
// for clean ends takes them back after every attachment
// (reclaimTerminationSignals, called by the database layer). The handler
// only records the signal and writes a byte to a pipe: each program reads
// the pipe in its own way (an event loop's socket notifier, a watcher
// thread) and ends its work: what is in flight is rolled back or finished,
// attachments are closed, temporary files removed, and the exit status is
// 128 + the signal (130 for SIGINT, 143 for SIGTERM). A second signal
// while the program is ending ends it at once.

namespace qm {

// Installs the handlers; later calls, and reclaimTerminationSignals, put
// them back if another library replaced them.
void watchTerminationSignals();
// Does nothing unless watchTerminationSignals was called.
void reclaimTerminationSignals();

// The signal that asked the program to end, 0 while none did.
int terminationSignal();
inline bool terminationRequested() { return terminationSignal() != 0; }
// 128 + the signal.
int terminationExitStatus();
// The pipe's read end: readable once a signal arrived (-1 before
// watchTerminationSignals).
int terminationFd();

// Records a termination as the handler would (for the programs' own
// shutdown paths and for tests).
void requestTermination(int signal);

}  // namespace qm
