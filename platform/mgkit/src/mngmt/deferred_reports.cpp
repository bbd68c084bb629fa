// Reports held back until the request in hand on this thread is done.
#include "mngmt/deferred_reports.h"

#include <vector>

namespace mgkit {

namespace {

thread_local int depth = 0;
thread_local std::vector<std::function<void()>> held;

}  // namespace

ReportScope::ReportScope() { ++depth; }

ReportScope::~ReportScope() {
  if (--depth > 0) return;
  // A report may raise another: take them in turns until none is left.
  while (!held.empty()) {
    std::vector<std::function<void()>> due;
    due.swap(held);
    for (auto& send : due) send();
  }
}

void report(std::function<void()> send) {
  if (depth > 0)
    held.push_back(std::move(send));
  else
    send();
}

}  // namespace mgkit
