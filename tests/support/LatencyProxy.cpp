/*
 * Forwards loopback TCP connections to a target port on one background thread and holds each
 * received chunk until a fixed delay after its arrival before writing it on. start binds a
 * listening socket and launches State::run. State::run loops on poll over the listener, a wake-up
 * pipe and both ends of every link, moving data from recv through a delay queue to send. The
 * destructor sets the stop flag and writes to the pipe to end the loop. The counters are atomics
 * that the thread updates and counts reads.
 */
#include "support/LatencyProxy.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <deque>
#include <list>
#include <string>
#include <thread>
#include <vector>

namespace qm::test {

namespace {

using Clock = std::chrono::steady_clock;

// Non-blocking sockets make a read or write that cannot proceed return EAGAIN instead of holding
// up every other link. TCP_NODELAY stops the kernel from holding back small writes on top of the
// set delay.
void setNonBlocking(int fd) {
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

sockaddr_in loopback(int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  return a;
}

// One direction of a connection: what arrived, each piece with the moment
// it may go on, and what is due and not yet written.
struct Pipe {
  // Each entry holds a release time and the bytes of one recv. Entries are appended in arrival
  // order with the same delay, so the front is always the earliest due.
  std::deque<std::pair<Clock::time_point, std::string>> delayed;
  // Bytes already released but not yet taken by the destination socket, kept in order across
  // partial sends.
  std::string due;
  // Set when the sender has ended or a send failed. Once the pipe is empty, the destination's
  // write side is shut down a single time and shutDown records that.
  bool sourceClosed = false;
  bool shutDown = false;
  bool empty() const { return delayed.empty() && due.empty(); }
};

struct Link {
  int client = -1, server = -1;
  Pipe up, down;  // client -> server, server -> client
  // A round trip is counted only when the client sends after the server has spoken, not for each
  // chunk of one request.
  bool clientSpokeLast = false;
  bool done() const { return up.shutDown && down.shutDown; }
};

}  // namespace

struct LatencyProxy::State {
  int listenFd = -1;
  // The read end is polled, so the destructor can wake the thread at once instead of waiting out
  // the poll timeout.
  int wake[2] = {-1, -1};
  std::thread thread;
  std::atomic<bool> stop{false};
  std::atomic<std::uint64_t> roundTrips{0}, toServer{0}, toClient{0}, connections{0};

  void run(int targetPort, std::chrono::milliseconds delay);
};

void LatencyProxy::State::run(int targetPort, std::chrono::milliseconds delay) {
  std::list<Link> links;
  std::vector<char> buffer(1 << 16);
  while (!stop) {
    const Clock::time_point now = Clock::now();
    // The poll wait is at most 200 ms, cut to the earliest pending release time of any link.
    Clock::time_point next = now + std::chrono::milliseconds(200);
    for (Link& l : links)
      for (Pipe* p : {&l.up, &l.down}) {
        // Moves released entries into due. With a 15 ms delay, bytes received at time t move on
        // the first pass at or after t + 15 ms.
        while (!p->delayed.empty() && p->delayed.front().first <= now) {
          p->due += p->delayed.front().second;
          p->delayed.pop_front();
        }
        if (!p->delayed.empty()) next = std::min(next, p->delayed.front().first);
      }

    // Index 0 is the listener and 1 the wake pipe, then two entries per link in list order, client
    // before server. The reading pass below relies on this layout.
    std::vector<pollfd> fds{{listenFd, POLLIN, 0}, {wake[0], POLLIN, 0}};
    for (Link& l : links) {
      short c = 0, s = 0;
      // Each side is read until its sender closes, and polled for writing only while bytes are due
      // toward it.
      if (!l.up.sourceClosed) c |= POLLIN;
      if (!l.down.due.empty()) c |= POLLOUT;
      if (!l.down.sourceClosed) s |= POLLIN;
      if (!l.up.due.empty()) s |= POLLOUT;
      fds.push_back({l.client, c, 0});
      fds.push_back({l.server, s, 0});
    }
    const auto wait =
        std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count() + 1;
    // An interrupted poll just runs the loop again. Any other poll error ends the loop, and then
    // all links are closed.
    if (::poll(fds.data(), fds.size(), static_cast<int>(wait)) < 0 && errno != EINTR) break;

    const std::size_t polled = links.size();  // links accepted below wait for the next poll
    if (fds[0].revents & POLLIN) {
      // The upstream connect blocks and happens before either socket is made non-blocking. If it
      // fails, the accepted client is closed at once.
      const int c = ::accept(listenFd, nullptr, nullptr);
      if (c >= 0) {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        const sockaddr_in a = loopback(targetPort);
        if (s >= 0 && ::connect(s, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0) {
          setNonBlocking(c);
          setNonBlocking(s);
          Link l;
          l.client = c;
          l.server = s;
          links.push_back(std::move(l));
          ++connections;
        } else {
          ::close(c);
          if (s >= 0) ::close(s);
        }
      }
    }

    std::size_t i = 2;
    // A single timestamp for the whole pass, so chunks read in the same pass share one release
    // time.
    const Clock::time_point arrived = Clock::now();
    auto link = links.begin();
    for (std::size_t k = 0; k < polled; ++k, ++link) {
      Link& l = *link;
      const pollfd& pc = fds[i++];
      const pollfd& ps = fds[i++];
      // Reading: from the client into `up`, from the server into `down`.
      auto readInto = [&](int fd, short revents, Pipe& p, bool fromClient) {
        // POLLHUP and POLLERR also lead to a recv. A recv that returns 0 or fails with anything
        // other than EAGAIN or EINTR marks the source closed.
        if (!(revents & (POLLIN | POLLHUP | POLLERR)) || p.sourceClosed) return;
        const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
        if (n > 0) {
          if (fromClient) {
            // Client sends, client sends more, server answers, client sends again: 2 round trips.
            if (!l.clientSpokeLast) ++roundTrips;
            l.clientSpokeLast = true;
            toServer += static_cast<std::uint64_t>(n);
          } else {
            l.clientSpokeLast = false;
            toClient += static_cast<std::uint64_t>(n);
          }
          p.delayed.emplace_back(arrived + delay, std::string(buffer.data(), std::size_t(n)));
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
          p.sourceClosed = true;
        }
      };
      readInto(l.client, pc.revents, l.up, true);
      readInto(l.server, ps.revents, l.down, false);
      // Writing what is due; a closed source is passed on once drained.
      auto writeOut = [&](int fd, Pipe& p) {
        // Sends until the socket would block. Whatever was not taken stays at the front of due for
        // the next pass.
        while (!p.due.empty()) {
          const ssize_t n = ::send(fd, p.due.data(), p.due.size(), MSG_NOSIGNAL);
          if (n > 0) {
            p.due.erase(0, std::size_t(n));
          } else {
            // A hard send error drops everything pending in that direction and marks it closed, so
            // the link can still finish.
            if (n < 0 && errno != EAGAIN && errno != EINTR) {
              p.due.clear();
              p.delayed.clear();
              p.sourceClosed = true;
            }
            break;
          }
        }
        // The end is passed on as a half-close only after every delayed and due byte has been
        // written.
        if (p.sourceClosed && p.empty() && !p.shutDown) {
          ::shutdown(fd, SHUT_WR);
          p.shutDown = true;
        }
      };
      writeOut(l.server, l.up);
      writeOut(l.client, l.down);
    }
    // A link is closed and removed once both of its directions have been shut down.
    for (auto it = links.begin(); it != links.end();) {
      if (it->done()) {
        ::close(it->client);
        ::close(it->server);
        it = links.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (Link& l : links) {
    ::close(l.client);
    ::close(l.server);
  }
}

LatencyProxy::LatencyProxy(int targetPort, int delayMs)
    : d(std::make_unique<State>()), targetPort_(targetPort), delayMs_(delayMs) {}

LatencyProxy::~LatencyProxy() {
  // Only a started proxy has a thread. stop is set before the wake byte, so the woken thread sees
  // it.
  if (d->thread.joinable()) {
    d->stop = true;
    const char c = 0;
    if (::write(d->wake[1], &c, 1) < 0) {
      // the thread still sees `stop` within its poll timeout
    }
    d->thread.join();
  }
  // Closes only descriptors that were opened, which also covers a start that failed part way.
  for (int fd : {d->listenFd, d->wake[0], d->wake[1]})
    if (fd >= 0) ::close(fd);
}

bool LatencyProxy::start(QString* whyNot) {
  auto fail = [&](const QString& why) {
    if (whyNot) *whyNot = why;
    return false;
  };
  // The wake pipe comes first because the thread polls its read end.
  if (::pipe(d->wake) != 0) return fail(QStringLiteral("no pipe"));
  d->listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (d->listenFd < 0) return fail(QStringLiteral("no socket"));
  // Port 0 lets the kernel choose a free loopback port, which getsockname writes back for port_.
  // The listen backlog is 16.
  sockaddr_in a = loopback(0);
  socklen_t len = sizeof a;
  if (::bind(d->listenFd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::listen(d->listenFd, 16) != 0 ||
      ::getsockname(d->listenFd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
    return fail(QStringLiteral("cannot listen on 127.0.0.1"));
  port_ = ntohs(a.sin_port);
  // The thread reads targetPort_ and delayMs_ through this, and nothing in this class changes them
  // after construction.
  d->thread = std::thread(
      [this] { d->run(targetPort_, std::chrono::milliseconds(delayMs_)); });
  return true;
}

QString LatencyProxy::redirect(const QString& database) const {
  const qsizetype colon = database.indexOf(u':');
  return QStringLiteral("127.0.0.1/%1:%2").arg(port_).arg(database.mid(colon + 1));
}

LatencyProxy::Counts LatencyProxy::counts() const {
  // Each counter is loaded on its own, not as one atomic snapshot.
  return {d->roundTrips.load(), d->toServer.load(), d->toClient.load(), d->connections.load()};
}

}  // namespace qm::test
