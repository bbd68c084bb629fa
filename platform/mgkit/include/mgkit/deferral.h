// What a layer must not do while it holds its locks: call a neighbour
// coupled by direct call (the manager, the user, the layer below or above),
// which may call straight back into it. Such calls are deferred on the
// calling thread until its outermost DeferScope ends, and then run in the
// order they were deferred; outside every scope they run at once. C++.
#pragma once

#include <functional>
#include <utility>

namespace mgkit {

// Marks the time this thread holds locks, or carries out a request whose
// reports must wait until it is done. Scopes nest; when the outermost one
// ends, what was deferred runs, oldest first, and what that defers in turn
// runs after it (a scope that opens and closes meanwhile runs what still
// waits, in order).
class DeferScope {
 public:
  DeferScope();
  ~DeferScope();
  DeferScope(const DeferScope&) = delete;
  DeferScope& operator=(const DeferScope&) = delete;
};

// Whether a DeferScope is open on this thread.
bool deferring();
void deferLater(std::function<void()> call);

// Runs call now outside every scope (no copy, no queue), else queues it.
template <typename Call>
void defer(Call&& call) {
  if (!deferring()) {
    call();
    return;
  }
  deferLater(std::function<void()>(std::forward<Call>(call)));
}

}  // namespace mgkit
