// The layer's thread as a server of its transport's sockets.
#include "h248/mg_thread.h"

#include "system/task_services.h"

namespace mgkit {

namespace {

constexpr Inst kLayerInst = 0;

thread_local bool handingUp = false;

}  // namespace

void LayerThread::serveWhenIdle() { serveWhileIdle(ENTMG, kLayerInst, this); }

HandUpHere::HandUpHere(LayerThread& thread)
    : usable_(!handingUp && thread.sockets().handOver().mayLend() && idleOn(ENTMG, kLayerInst)) {
  if (!usable_) return;
  handingUp = true;
  lend_.emplace(thread.sockets().handOver());
}

HandUpHere::~HandUpHere() {
  if (usable_) handingUp = false;
}

}  // namespace mgkit
