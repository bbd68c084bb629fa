// The H.248 layer's thread borrows its transport's sockets while nothing is
// queued for it, and runs what is posted to it within that: what a peer
// sends then reaches a user coupled by direct call on that thread, with no
// hand-over from the transport's thread. While the user has the thread
// long, the transport's own thread serves the sockets, so that timers,
// Pendings and answers to repeats go on.
#pragma once

#include <optional>

#include "convergence/transport/transport.h"
#include "system/sys_task.h"

namespace mgkit {

class LayerThread : public IdleServer {
 public:
  explicit LayerThread(tpt::Transport& sockets) : sockets_(sockets) {}
  // From now on the layer's task serves the sockets when idle (once it is
  // attached to a system task; until then the transport's thread does).
  void serveWhenIdle();
  void serve(int posted, const std::function<bool()>& runPosted) override {
    sockets_.handOver().serve(posted, runPosted);
  }
  tpt::Transport& sockets() { return sockets_; }

 private:
  tpt::Transport& sockets_;
};

// A hand-up to the user at once, on the layer's thread. Usable when the
// caller is that thread, serving the sockets and free to lend them (not
// handing up a TCP frame that others read with it follow), with nothing
// queued before this (which would otherwise be overtaken) and no hand-up
// in progress on it; else the caller posts to the layer's task.
// The sockets go back to the transport's thread for the scope if it lasts.
class HandUpHere {
 public:
  explicit HandUpHere(LayerThread& thread);
  ~HandUpHere();
  HandUpHere(const HandUpHere&) = delete;
  HandUpHere& operator=(const HandUpHere&) = delete;
  bool usable() const { return usable_; }

 private:
  bool usable_;
  std::optional<tpt::HandOver::Lend> lend_;
};

}  // namespace mgkit
