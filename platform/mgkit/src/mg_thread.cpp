// The layer's thread as a server of its transport's sockets.
#include "mg_thread.h"

#include "task_services.h"

namespace mgkit {

namespace {

constexpr Inst kLayerInst = 0;

thread_local bool handingUp = false;

}  // namespace

void LayerThread::serveWhenIdle() { serveWhileIdle(ENTMG, kLayerInst, this); }

HandUpHere::HandUpHere(LayerThread& thread)
    : usable_(!handingUp && tpt::Transport::mayLend() && idleOn(ENTMG, kLayerInst)) {
  if (!usable_) return;
  handingUp = true;
  lend_.emplace(thread.sockets());
}

HandUpHere::~HandUpHere() {
  if (usable_) handingUp = false;
}

}  // namespace mgkit
