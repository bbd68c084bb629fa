// The bounds of what a peer's TCP connections may hold of the transport,
// kept per connection: how many one host may have accepted at once, and
// how long a connection may go without a whole message. Bookkeeping only,
// on the times it is given: the transport closes what it names.
#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <utility>
#include <vector>

#include "convergence/transport/endpoint.h"

namespace mgkit::tpt {

using ConnId = U32;
inline constexpr ConnId kNoConn = 0;  // datagrams

// Why a connection ended.
enum class CloseCause : U8 {
  PeerClosed,
  Framing,     // not a TPKT stream
  Failed,      // a socket error
  Overloaded,  // too much unsent: the peer reads nothing
  Idle,        // accepted, and no whole message came within StreamLimits::idle
  HalfFrame,   // a message begun and not whole within StreamLimits::halfFrame
  GaveWay,     // its host's newer connection took its place
};
const char* closeCauseText(CloseCause cause);

struct StreamLimits {
  // Connections accepted from one host at once (those the transport starts
  // toward peers do not count): a new one past it takes the place of the
  // quietest, so that a peer is never locked out by connections from its
  // own host, and one host never by another's.
  std::size_t acceptedPerHost = 8;
  // An accepted connection that brings no whole message within this is
  // closed: a connection is no peer's before a message on it is.
  std::chrono::milliseconds idle{10000};
  // A message begun on any connection and not whole within this: closed.
  std::chrono::milliseconds halfFrame{5000};
};

class StreamWatch {
 public:
  using Time = std::chrono::steady_clock::time_point;
  static constexpr Time kNever = Time::max();

  explicit StreamWatch(StreamLimits limits) : limits_(limits) {}

  // A connection accepted from `from`; the one that gives way to it
  // (kNoConn: none), forgotten here.
  ConnId accepted(ConnId conn, const Endpoint& from, Time now);
  // A connection the transport started: only the half-frame limit holds.
  void started(ConnId conn);
  // Bytes read on it: whether whole messages came, whether one is left
  // unfinished.
  void read(ConnId conn, bool whole, bool unfinished, Time now);
  void forget(ConnId conn) { conns_.erase(conn); }

  // Those past a limit at `now`, with the limit; they stay until forgotten
  // or read on.
  std::vector<std::pair<ConnId, CloseCause>> overdue(Time now) const;
  // When the first is due; kNever when none is.
  Time nextDue() const;

 private:
  struct Conn {
    Endpoint peer;
    bool accepted = false;
    bool framed = false;  // a whole message came
    Time since{};         // accepted
    Time lastWhole{};     // the last whole message
    Time frameSince = kNever;  // the unfinished message's first bytes
  };
  Time due(const Conn& c) const;
  // Of those accepted from the host, the one to give way: one without a
  // whole message yet, the oldest, else the one whose last came first.
  ConnId quietestFrom(const Endpoint& host) const;

  const StreamLimits limits_;
  std::map<ConnId, Conn> conns_;
};

}  // namespace mgkit::tpt
