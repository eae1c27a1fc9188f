#pragma once
// A TCP proxy on the loopback interface that makes a far server of a near
// one: every byte is handed on a set time after it arrived, in each
// direction, so that a request and its answer cost twice the delay, as over
// the internet. It counts what passes: round trips (each time the client
// speaks again after the server answered), bytes each way, connections.
//
//   qm::test::LatencyProxy proxy(server.port(), 15);   // 15 ms each way
//   QString why;
//   if (!proxy.start(&why)) …
//   db::ConnectParams p = server.params("a.fdb");
//   p.database = proxy.redirect(p.database);           // through the proxy
//   const auto before = proxy.counts();
//   …
//   const auto used = proxy.counts() - before;
//
// One thread forwards every connection; it ends with the object.

#include <QString>
#include <cstdint>
#include <memory>

namespace qm::test {

class LatencyProxy {
 public:
  struct Counts {
    std::uint64_t roundTrips = 0;
    std::uint64_t bytesToServer = 0;
    std::uint64_t bytesToClient = 0;
    std::uint64_t connections = 0;
    Counts operator-(const Counts& o) const {
      return {roundTrips - o.roundTrips, bytesToServer - o.bytesToServer,
              bytesToClient - o.bytesToClient, connections - o.connections};
    }
  };

  // Forwards to 127.0.0.1:`targetPort`, each direction `delayMs` late.
  LatencyProxy(int targetPort, int delayMs);
  ~LatencyProxy();  // stops forwarding, closes every connection
  LatencyProxy(const LatencyProxy&) = delete;
  LatencyProxy& operator=(const LatencyProxy&) = delete;

  // Listens on a free loopback port. False, with the reason, when it cannot.
  bool start(QString* whyNot = nullptr);
  int port() const { return port_; }
  // The same database address through this proxy: "127.0.0.1/<port>:path"
  // for "host/anyport:path".
  QString redirect(const QString& database) const;

  Counts counts() const;

 private:
  struct State;
  std::unique_ptr<State> d;
  int targetPort_;
  int delayMs_;
  int port_ = 0;
};

}  // namespace qm::test
