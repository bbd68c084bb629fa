// Alarms raised while a layer carries out a request of its manager or its
// user wait until the request is done and its locks are released: a
// manager coupled by direct call may call the layer again from its alarm
// handler.
#pragma once

#include <functional>

namespace mgkit {

// Marks the time a request is carried out on this thread; the outermost
// scope sends what was held when it ends.
class ReportScope {
 public:
  ReportScope();
  ~ReportScope();
  ReportScope(const ReportScope&) = delete;
  ReportScope& operator=(const ReportScope&) = delete;
};

// Sends at once outside any scope, else when the outermost scope ends.
void report(std::function<void()> send);

}  // namespace mgkit
