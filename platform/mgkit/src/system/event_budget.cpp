// Shares of the region that event memory counts against (event_budget.h).
#include "system/event_budget.h"

namespace mgkit {

namespace {

thread_local EventBudget* tCharged = nullptr;

}  // namespace

EventBudget* EventBudget::make(std::size_t limit) { return new EventBudget(limit); }

void EventBudget::drop() {
  // Release ordering publishes what each holder did before letting go, and acquire lets the thread
  // that deletes see all of it.
  if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

bool EventBudget::take(std::size_t bytes) {
  std::size_t now = bytes_.load(std::memory_order_relaxed);
  do {
    // Compares with what is left, because now + bytes could wrap. With a limit of 1000 and 900
    // taken, 100 passes and 101 fails.
    if (bytes > limit_ - now) return false;
  } while (!bytes_.compare_exchange_weak(now, now + bytes, std::memory_order_relaxed));
  return true;
}

ChargeEvents::ChargeEvents(EventBudget* budget) : outer_(tCharged) { tCharged = budget; }

ChargeEvents::~ChargeEvents() { tCharged = outer_; }

EventBudget* chargedBudget() { return tCharged; }

}  // namespace mgkit
