// Hooks that the kit expects from its application.
#include "app_hooks.h"

#include <atomic>
#include <mutex>

#include "mgkit/ss_task.h"
#include "mgkit/ss_util.h"

namespace {
std::mutex mu;
std::vector<std::string> lines;  // guarded by mu
std::atomic<int> calls{0};
std::atomic<short> result{ROK};
}  // namespace

namespace mgkit_test {

// Returns a copy made under the lock, so a test can walk it while other threads still add lines.
std::vector<std::string> consoleLines() {
  std::lock_guard<std::mutex> lock(mu);
  return lines;
}

void clearConsole() {
  std::lock_guard<std::mutex> lock(mu);
  lines.clear();
}

int tstCalls() { return calls.load(); }
void setTstResult(short r) { result.store(r); }

}  // namespace mgkit_test

extern "C" {

S16 tst(void) {
  // Counted before the result is read, so a call made to fail counts too.
  ++calls;
  return result.load();
}

S16 rdConQ(Data) { return ROK; }

S16 SDisplay(S16, Txt* buf) {
  if (buf == nullptr) return RFAILED;
  std::lock_guard<std::mutex> lock(mu);
  // Copies the text into a string, so the entry doesn't depend on buf after the return.
  lines.emplace_back(buf);
  return ROK;
}

}  // extern "C"
