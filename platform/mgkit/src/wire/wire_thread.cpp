// The layer's thread as a server of the wire's sockets.
#include "wire/wire_thread.h"

#include "mngmt/hi_sap.h"
#include "sys_task.h"
#include "task_registry.h"

namespace mgkit::wire {

namespace {

constexpr Inst kLayerInst = 0;

class Sockets : public IdleServer {
 public:
  void serveUntil(int posted) override { hiTransport().serveUntil(posted); }
};

Sockets sockets;

// Per thread, so a hand-up nested in another on the same thread finds itself unusable.
thread_local bool handingUp = false;

}  // namespace

void serveOnLayerThread() { TaskRegistry::instance().serveWhileIdle(ENTMG, kLayerInst, &sockets); }

HandUpHere::HandUpHere()
    : usable_(!handingUp && tpt::Transport::mayLend() && TaskRegistry::instance().idleOn(ENTMG, kLayerInst)) {
  // An unusable scope leaves the flag alone, as an outer scope may have set it.
  if (!usable_) return;
  handingUp = true;
  lend_.emplace(hiTransport());
}

HandUpHere::~HandUpHere() {
  // Only the scope that set the flag clears it; lend_ ends after this body.
  if (usable_) handingUp = false;
}

}  // namespace mgkit::wire
