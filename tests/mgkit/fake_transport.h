// A transport for an exchange on its own: servers and connections exist only as
// records, what the exchange sends is kept for the test to read, and what a
// peer sends, or a connection's end, is handed to the exchange at once on the
// test's thread. No thread, no socket.
#pragma once

#include <arpa/inet.h>

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "convergence/transport/transport.h"

namespace exchangetest {

namespace tpt = mgkit::tpt;

// host ("127.0.0.1", "::1") and port as the transport's address.
inline tpt::Endpoint endpoint(const char* host, U16 port) {
  tpt::Endpoint ep;
  if (::inet_pton(AF_INET, host, &reinterpret_cast<sockaddr_in*>(&ep.addr)->sin_addr) == 1) {
    ep.addr.ss_family = AF_INET;
    ep.len = sizeof(sockaddr_in);
  } else {
    ::inet_pton(AF_INET6, host, &reinterpret_cast<sockaddr_in6*>(&ep.addr)->sin6_addr);
    ep.addr.ss_family = AF_INET6;
    ep.len = sizeof(sockaddr_in6);
  }
  return tpt::withPort(ep, port);
}

class FakeTransport : public tpt::Carrier {
 public:
  // A server bound to port 0 gets this one.
  static constexpr U16 kChosenPort = 40000;

  struct Sent {
    tpt::ServerKey server = 0;
    tpt::ConnId conn = tpt::kNoConn;  // kNoConn: a datagram
    tpt::Endpoint to;
    std::string bytes;
  };

  // ---- the exchange's side ----
  int open(const tpt::ServerSpec& spec, tpt::TransportUser* user, tpt::Endpoint* bound) override {
    close(spec.key);
    Server& srv = servers_[spec.key];
    srv.spec = spec;
    srv.user = user;
    if (spec.local.port() == 0) srv.spec.local = tpt::withPort(spec.local, kChosenPort);
    if (bound != nullptr) *bound = srv.spec.local;
    return 0;
  }
  void close(tpt::ServerKey key) override {
    servers_.erase(key);
    for (auto it = conns_.begin(); it != conns_.end();)
      it = it->second.server == key ? conns_.erase(it) : ++it;
    for (auto it = ended_.begin(); it != ended_.end();) it = it->c.server == key ? ended_.erase(it) : ++it;
  }
  bool sendTo(tpt::ServerKey key, const tpt::Endpoint& to, const U8* data, std::size_t len) override {
    auto it = servers_.find(key);
    if (it == servers_.end() || it->second.spec.tcp) return false;
    sent_.push_back({key, tpt::kNoConn, to, std::string(reinterpret_cast<const char*>(data), len)});
    return true;
  }
  tpt::ConnId connect(tpt::ServerKey key, const tpt::Endpoint& to) override {
    auto it = servers_.find(key);
    if (it == servers_.end() || !it->second.spec.tcp) return tpt::kNoConn;
    conns_[++lastConn_] = Conn{key, to};
    return lastConn_;
  }
  bool sendOn(tpt::ConnId id, const U8* data, std::size_t len) override {
    auto it = conns_.find(id);
    if (it == conns_.end()) return false;
    if (auto end = endAtSend_.find(id); end != endAtSend_.end()) {
      ended_.push_back({id, it->second, end->second});
      endAtSend_.erase(end);
      conns_.erase(it);
      return false;
    }
    sent_.push_back(
        {it->second.server, id, it->second.peer, std::string(reinterpret_cast<const char*>(data), len)});
    return true;
  }
  void drop(tpt::ConnId id) override { conns_.erase(id); }
  bool connected(tpt::ConnId id) override { return conns_.count(id) != 0; }
  void setTicker(tpt::Ticker* ticker) override { ticker_ = ticker; }
  void wake() override { ++wakes_; }

  // ---- a peer's side ----
  // A datagram from `from` to server key.
  void datagram(tpt::ServerKey key, const tpt::Endpoint& from, const std::string& bytes) {
    Server& srv = servers_.at(key);
    srv.user->received(key, tpt::kNoConn, from, data(bytes), bytes.size());
  }
  // A connection from `from` to server key: its id, or kNoConn when refused.
  tpt::ConnId connectFrom(tpt::ServerKey key, const tpt::Endpoint& from) {
    Server& srv = servers_.at(key);
    const tpt::ConnId id = ++lastConn_;
    conns_[id] = Conn{key, from};
    if (srv.user->accepted(key, id, from)) return id;
    conns_.erase(id);
    return tpt::kNoConn;
  }
  // A message on a connection.
  void frame(tpt::ConnId id, const std::string& bytes) {
    const Conn c = conns_.at(id);
    servers_.at(c.server).user->received(c.server, id, c.peer, data(bytes), bytes.size());
  }
  // A message over the bound, not kept, as the transport tells of it: a
  // datagram from `from` to server key, or a frame on connection id.
  void tooLongDatagram(tpt::ServerKey key, const tpt::Endpoint& from, std::size_t len) {
    servers_.at(key).user->tooLong(key, tpt::kNoConn, from, len);
  }
  void tooLongFrame(tpt::ConnId id, std::size_t len) {
    const Conn c = conns_.at(id);
    servers_.at(c.server).user->tooLong(c.server, id, c.peer, len);
  }
  // The connection ends as the transport saw it end.
  void endFromPeer(tpt::ConnId id, tpt::CloseCause cause) {
    const Conn c = conns_.at(id);
    conns_.erase(id);
    servers_.at(c.server).user->closed(c.server, id, c.peer, cause, 0);
  }
  // The connection ends at the next message sent on it (too much unsent,
  // say): that send fails, and the end is told at tellEnds(), as the
  // thread that serves tells it after the call.
  void endAtNextSend(tpt::ConnId id, tpt::CloseCause cause) { endAtSend_[id] = cause; }
  void tellEnds() {
    std::vector<Ended> ended;
    ended.swap(ended_);
    for (const Ended& e : ended) servers_.at(e.c.server).user->closed(e.c.server, e.id, e.c.peer, e.cause, 0);
  }

  // ---- what the test reads ----
  // The oldest message sent to `to` (any port when anyPort), taken.
  std::optional<Sent> next(const tpt::Endpoint& to, bool anyPort = false) {
    for (auto it = sent_.begin(); it != sent_.end(); ++it) {
      if (anyPort ? !tpt::sameHost(it->to, to) : !tpt::sameEndpoint(it->to, to)) continue;
      Sent s = std::move(*it);
      sent_.erase(it);
      return s;
    }
    return std::nullopt;
  }
  std::optional<tpt::ConnId> connTo(const tpt::Endpoint& peer) const {
    for (const auto& [id, c] : conns_) {
      if (tpt::sameEndpoint(c.peer, peer)) return id;
    }
    return std::nullopt;
  }
  tpt::Ticker* ticker() const { return ticker_; }
  int wakes() const { return wakes_; }

 private:
  struct Server {
    tpt::ServerSpec spec;
    tpt::TransportUser* user = nullptr;
  };
  struct Conn {
    tpt::ServerKey server = 0;
    tpt::Endpoint peer;
  };
  struct Ended {
    tpt::ConnId id;
    Conn c;
    tpt::CloseCause cause;
  };
  static const U8* data(const std::string& s) { return reinterpret_cast<const U8*>(s.data()); }

  std::map<tpt::ServerKey, Server> servers_;
  std::map<tpt::ConnId, Conn> conns_;
  std::map<tpt::ConnId, tpt::CloseCause> endAtSend_;
  std::vector<Ended> ended_;
  std::deque<Sent> sent_;
  tpt::ConnId lastConn_ = tpt::kNoConn;
  tpt::Ticker* ticker_ = nullptr;
  int wakes_ = 0;
};

}  // namespace exchangetest
