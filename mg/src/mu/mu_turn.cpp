// The per-SAP send turn and the deliveries held back while a thread has one.
#include "mu/mu_turn.h"

#include <deque>

namespace mu {

namespace {

// Per thread: how many turns it has now, and what came up meanwhile.
struct Held {
  int turns = 0;
  std::deque<std::function<void()>> later;
};
thread_local Held held;

// Oldest first; a delivery may send, and so deliver, again.
void runLater() {
  while (held.turns == 0 && !held.later.empty()) {
    std::function<void()> call = std::move(held.later.front());
    held.later.pop_front();
    call();
  }
}

}  // namespace

SendTurn::SendTurn(MuSapCb_t& sap, const char* func) : sap_(sap), func_(func) {
  const pthread_t self = pthread_self();
  {
    zlq::VrakLock hold(sap_.lock, func_, __LINE__);
    if (sap_.turnDepth == 0 || !pthread_equal(sap_.turnOwner, self)) {
      while (sap_.turnDepth != 0) pthread_cond_wait(&sap_.turnFree, &sap_.lock);
      sap_.turnOwner = self;
    }
    ++sap_.turnDepth;
  }
  ++held.turns;
}

SendTurn::~SendTurn() {
  {
    zlq::VrakLock hold(sap_.lock, func_, __LINE__);
    if (--sap_.turnDepth == 0) pthread_cond_signal(&sap_.turnFree);
  }
  --held.turns;
  runLater();
}

bool mayDeliverNow() { return held.turns == 0 && held.later.empty(); }

void deliverLater(std::function<void()> call) {
  held.later.push_back(std::move(call));  // behind any still waiting
  runLater();
}

}  // namespace mu
