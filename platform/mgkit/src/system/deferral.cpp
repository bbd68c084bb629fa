// The calling thread's queue of deferred calls.
#include "mgkit/deferral.h"

#include <deque>

namespace mgkit {

namespace {

struct Deferred {
  int depth = 0;  // scopes open
  std::deque<std::function<void()>> calls;
};
thread_local Deferred deferred;

// Oldest first; a call may open and close scopes, which then run the rest.
void runDeferred() {
  while (deferred.depth == 0 && !deferred.calls.empty()) {
    std::function<void()> call = std::move(deferred.calls.front());
    deferred.calls.pop_front();
    call();
  }
}

}  // namespace

DeferScope::DeferScope() { ++deferred.depth; }

DeferScope::~DeferScope() {
  if (--deferred.depth == 0) runDeferred();
}

bool deferring() { return deferred.depth > 0; }

void deferLater(std::function<void()> call) {
  deferred.calls.push_back(std::move(call));
  runDeferred();  // outside every scope it runs now, behind none
}

}  // namespace mgkit
