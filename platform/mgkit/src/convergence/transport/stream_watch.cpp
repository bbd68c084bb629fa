// Each connection's budget and limits.
#include "convergence/transport/stream_watch.h"

#include <algorithm>

namespace mgkit::tpt {

// Decides which TCP connections must end, from events and times the caller reports. accepted,
// started and read update one record per connection; overdue and nextDue both judge it by due(),
// so the wake-up time and the verdict agree. There is no lock here: the caller serialises the
// calls, and forgets a connection when it closes it.
const char* closeCauseText(CloseCause cause) {
  switch (cause) {
    case CloseCause::PeerClosed:
      return "closed by the peer";
    case CloseCause::Framing:
      return "not a TPKT stream";
    case CloseCause::Failed:
      return "socket error";
    case CloseCause::Overloaded:
      return "too much unsent (the peer reads nothing)";
    case CloseCause::Idle:
      return "no message came on it";
    case CloseCause::HalfFrame:
      return "a message left unfinished";
    case CloseCause::GaveWay:
      return "gave way to a newer connection from its host";
  }
  return "unknown";
}

ConnId StreamWatch::accepted(ConnId conn, const Endpoint& from, Time now) {
  std::size_t fromHost = 0;
  for (const auto& [id, c] : conns_) fromHost += c.accepted && sameHost(c.peer, from) ? 1 : 0;
  // The count is taken before the newcomer is entered: with a limit of 8 and 8 held, the ninth
  // pushes one out and 8 remain. Otherwise gone is kNoConn, and the erase below finds nothing.
  const ConnId gone = fromHost >= limits_.acceptedPerHost ? quietestFrom(from) : kNoConn;
  conns_.erase(gone);
  Conn& c = conns_[conn];
  c.peer = from;
  c.accepted = true;
  c.since = now;
  return gone;
}

void StreamWatch::started(ConnId conn) { conns_[conn] = Conn{}; }

void StreamWatch::read(ConnId conn, bool whole, bool unfinished, Time now) {
  auto it = conns_.find(conn);
  if (it == conns_.end()) return;
  Conn& c = it->second;
  if (whole) {
    // Not reset later, so one whole message lifts the idle limit for the connection's lifetime.
    c.framed = true;
    c.lastWhole = now;
  }
  // A message is begun in these bytes when none was, or when one ended in them.
  if (!unfinished)
    c.frameSince = kNever;
  else if (whole || c.frameSince == kNever)
    c.frameSince = now;
}

// The earlier of two deadlines: accepted at 0 s with a message begun at 7 s, the half-frame limit
// gives 12 s and the idle limit 10 s, so 10 s holds.
StreamWatch::Time StreamWatch::due(const Conn& c) const {
  Time at = c.frameSince == kNever ? kNever : c.frameSince + limits_.halfFrame;
  if (c.accepted && !c.framed) at = std::min(at, c.since + limits_.idle);
  return at;
}

std::vector<std::pair<ConnId, CloseCause>> StreamWatch::overdue(Time now) const {
  std::vector<std::pair<ConnId, CloseCause>> out;
  for (const auto& [id, c] : conns_) {
    if (due(c) > now) continue;
    // Both limits may have passed by now; Idle is then the cause named.
    const bool idle = c.accepted && !c.framed && c.since + limits_.idle <= now;
    out.emplace_back(id, idle ? CloseCause::Idle : CloseCause::HalfFrame);
  }
  return out;
}

StreamWatch::Time StreamWatch::nextDue() const {
  Time first = kNever;
  for (const auto& [id, c] : conns_) first = std::min(first, due(c));
  return first;
}

ConnId StreamWatch::quietestFrom(const Endpoint& host) const {
  ConnId quietest = kNoConn;
  const Conn* q = nullptr;
  for (const auto& [id, c] : conns_) {
    if (!c.accepted || !sameHost(c.peer, host)) continue;
    // Without a whole message before those with one; among either, the longest quiet.
    const bool quieter = q == nullptr || (!c.framed && q->framed) ||
                         (c.framed == q->framed && (c.framed ? c.lastWhole < q->lastWhole : c.since < q->since));
    if (quieter) {
      quietest = id;
      q = &c;
    }
  }
  return quietest;
}

}  // namespace mgkit::tpt
