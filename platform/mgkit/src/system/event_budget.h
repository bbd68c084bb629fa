// A share of the region that some event memory counts against besides the
// region itself, so that one user of the region cannot take what the
// others need: the exchange gives each peer one, and a peer's decoded messages
// stop at it (510) however long the application holds them, while other
// peers' go on.
// A list started on a thread while a ChargeEvents lives there counts every
// chunk it takes against that budget, until the chunk is freed, on
// whichever thread. A chunk holds its budget alive: a budget ends with its
// last holder, its owner or a chunk.
#pragma once

#include <atomic>
#include <cstddef>
#include <utility>

namespace mgkit {

class EventBudget {
 public:
  // A new budget of limit bytes, held once by the caller.
  static EventBudget* make(std::size_t limit);
  EventBudget(const EventBudget&) = delete;
  EventBudget& operator=(const EventBudget&) = delete;

  void hold() { refs_.fetch_add(1, std::memory_order_relaxed); }
  // Lets go of one hold; the last one deletes the budget.
  void drop();

  // Counts bytes against the limit; false (counting nothing) past it.
  bool take(std::size_t bytes);
  void give(std::size_t bytes) { bytes_.fetch_sub(bytes, std::memory_order_relaxed); }
  std::size_t taken() const { return bytes_.load(std::memory_order_relaxed); }

 private:
  explicit EventBudget(std::size_t limit) : limit_(limit) {}
  ~EventBudget() = default;

  const std::size_t limit_;
  std::atomic<std::size_t> bytes_{0};
  std::atomic<std::size_t> refs_{1};
};

// One hold of a budget, as a value.
class BudgetRef {
 public:
  BudgetRef() = default;
  explicit BudgetRef(std::size_t limit) : b_(EventBudget::make(limit)) {}
  BudgetRef(const BudgetRef& o) : b_(o.b_) {
    if (b_) b_->hold();
  }
  BudgetRef& operator=(BudgetRef o) {
    std::swap(b_, o.b_);
    return *this;
  }
  ~BudgetRef() {
    if (b_) b_->drop();
  }
  EventBudget* get() const { return b_; }

 private:
  EventBudget* b_ = nullptr;
};

// While it lives, the event lists this thread starts count against budget
// (null: none).
class ChargeEvents {
 public:
  explicit ChargeEvents(EventBudget* budget);
  ~ChargeEvents();
  ChargeEvents(const ChargeEvents&) = delete;
  ChargeEvents& operator=(const ChargeEvents&) = delete;

 private:
  EventBudget* outer_;
};

// The budget charged on this thread now, or null.
EventBudget* chargedBudget();

}  // namespace mgkit
