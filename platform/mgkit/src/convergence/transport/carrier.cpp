// What the carrier tells of a connection's end, in words for the logs.
#include "convergence/transport/carrier.h"

namespace mgkit::tpt {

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

}  // namespace mgkit::tpt
