// Transaction ids kept for LONG-TIMER after they were answered (H.248.1
// D.1.1), with the answer a repeat of one gets. A sender's ids mostly
// increase, so they are kept as runs of consecutive ids with one answer,
// grouped by the window of time they were answered in: a run costs the
// same however many ids it holds, and each id is kept from LONG-TIMER to
// one window longer after its time.
#pragma once

#include <limits>
#include <map>
#include <optional>

#include "h248/txn/clock.h"
#include "mgkit/gen.h"

namespace mgkit::txn {

// An id is kept at least LONG-TIMER and less than this longer.
inline constexpr Millis kKeptWindowMs = 1000;
// The answer of an id that gets none again.
inline constexpr U16 kNoAnswer = 0;

class KeptIds {
 public:
  // The answer kept for id, or nothing.
  std::optional<U16> find(U32 id) const;
  // The last id of the runs that hold id, or nothing: ids from id to it
  // are all kept.
  std::optional<U32> runEnd(U32 id) const;
  // Whether keeping id, answered with `answer` at `at`, takes a run of
  // its own (or only widens one).
  bool takesRun(U32 id, U16 answer, Millis at) const;
  // Keeps id, answered with `answer` at `at`; an id kept already in that
  // window keeps its answer.
  void add(U32 id, U16 answer, Millis at);
  // Forgets the ids whose time ended by now.
  void expire(Millis now);
  // When the first ids' time ends; max when none are kept.
  Millis nextDue() const;
  std::size_t runs() const { return runs_; }
  bool empty() const { return windows_.empty(); }

 private:
  struct Run {
    U32 last;
    U16 answer;
  };
  using Runs = std::map<U32, Run>;  // by first id
  static Millis windowOf(Millis at);
  // The run of runs that holds id, or runs.end().
  static Runs::const_iterator holding(const Runs& runs, U32 id);

  std::map<Millis, Runs> windows_;  // by the window's start
  std::size_t runs_ = 0;
};

}  // namespace mgkit::txn
