// The H.248 layer's thread serves the wire's sockets while nothing is
// queued for it: what a peer sends then reaches a user coupled by direct
// call on that thread, with no hand-over from the transport's thread.
// While the user has the thread, the transport's own thread serves the
// sockets, so that timers, Pendings and answers to repeats go on.
#pragma once

#include <optional>

#include "transport/transport.h"

namespace mgkit::wire {

// From now on the layer's task serves the sockets when idle (once it is
// attached to a system task; until then the transport's thread does).
void serveOnLayerThread();

// A hand-up to the user at once, on the layer's thread. Usable when the
// caller is that thread, serving the sockets and free to lend them (not
// reading a TCP connection), with nothing queued before this (which would
// otherwise be overtaken) and no hand-up in progress on it; else the
// caller posts to the layer's task as before. The sockets go back to the
// transport's thread for the scope if it lasts.
class HandUpHere {
 public:
  HandUpHere();
  ~HandUpHere();
  HandUpHere(const HandUpHere&) = delete;
  HandUpHere& operator=(const HandUpHere&) = delete;
  bool usable() const { return usable_; }

 private:
  bool usable_;
  std::optional<tpt::Transport::Lend> lend_;
};

}  // namespace mgkit::wire
