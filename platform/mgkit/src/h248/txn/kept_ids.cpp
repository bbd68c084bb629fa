// Ids kept in runs, by window.
#include "h248/txn/kept_ids.h"

#include <algorithm>
#include <iterator>

#include "h248/txn/txn_timing.h"

namespace mgkit::txn {

// Groups answered ids into runs inside windows whose starts are rounded down to a multiple of
// kKeptWindowMs, also for negative times. add works only in the window of its time, so an id can
// be in several; find then gives the oldest window's answer and runEnd the furthest end. takesRun
// foretells add's outcome without changing anything, so their cases must change together. expire
// drops whole windows, oldest first.
Millis KeptIds::windowOf(Millis at) { return at - ((at % kKeptWindowMs) + kKeptWindowMs) % kKeptWindowMs; }

KeptIds::Runs::const_iterator KeptIds::holding(const Runs& runs, U32 id) {
  // Only the last run starting at or before id can hold it: with runs 5-9 and 20-22, id 12 steps
  // back from 20 to 5, and 9 < 12 means not held.
  auto it = runs.upper_bound(id);
  if (it == runs.begin()) return runs.end();
  --it;
  return it->second.last >= id ? it : runs.end();
}

std::optional<U16> KeptIds::find(U32 id) const {
  for (const auto& [start, runs] : windows_) {
    auto it = holding(runs, id);
    if (it != runs.end()) return it->second.answer;
  }
  return std::nullopt;
}

std::optional<U32> KeptIds::runEnd(U32 id) const {
  std::optional<U32> end;
  for (const auto& [start, runs] : windows_) {
    auto it = holding(runs, id);
    if (it != runs.end()) end = std::max(end.value_or(id), it->second.last);
  }
  return end;
}

bool KeptIds::takesRun(U32 id, U16 answer, Millis at) const {
  auto w = windows_.find(windowOf(at));
  if (w == windows_.end()) return true;
  const Runs& runs = w->second;
  if (holding(runs, id) != runs.end()) return false;
  auto next = runs.upper_bound(id);
  if (next != runs.end() && id != std::numeric_limits<U32>::max() && next->first == id + 1 &&
      next->second.answer == answer)
    return false;
  if (next == runs.begin()) return true;
  const Run& before = std::prev(next)->second;
  return !(before.last + 1 == id && before.answer == answer);
}

void KeptIds::add(U32 id, U16 answer, Millis at) {
  Runs& runs = windows_[windowOf(at)];
  if (holding(runs, id) != runs.end()) return;
  auto next = runs.upper_bound(id);
  const bool joinsNext = next != runs.end() && id != std::numeric_limits<U32>::max() && next->first == id + 1 &&
                         next->second.answer == answer;
  if (next != runs.begin()) {
    Run& before = std::prev(next)->second;
    if (before.last + 1 == id && before.answer == answer) {
      before.last = id;
      if (joinsNext) {
        // The id closed the gap: 5-7 and 9-12 become 5-12 on adding 8, one run fewer.
        before.last = next->second.last;
        runs.erase(next);
        --runs_;
      }
      return;
    }
  }
  if (joinsNext) {
    const Run run = next->second;
    // A map key cannot change in place, so the run is entered again under id; runs_ stays.
    runs.erase(next);
    runs.emplace(id, run);
    return;
  }
  runs.emplace(id, Run{id, answer});
  ++runs_;
}

void KeptIds::expire(Millis now) {
  // Counted from the window's end, so that even an id added in its last millisecond is kept the
  // full kLongTimerMs.
  while (!windows_.empty() && windows_.begin()->first + kKeptWindowMs + kLongTimerMs <= now) {
    runs_ -= windows_.begin()->second.size();
    windows_.erase(windows_.begin());
  }
}

Millis KeptIds::nextDue() const {
  return windows_.empty() ? std::numeric_limits<Millis>::max()
                          : windows_.begin()->first + kKeptWindowMs + kLongTimerMs;
}

}  // namespace mgkit::txn
