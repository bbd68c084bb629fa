// The server's log hook pointed at a list of lines for one test.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "zlqtc/zlqtc.h"

namespace zlqtest {

// Replaces the library's global log hook with a recorder for as long as the object lives, and lets
// a test search what was logged. The lines sit in one static list, because the hook is a plain
// function without an object to write to. Constructing a ServerLog empties that list, so a new one
// also discards what an earlier one recorded.
class ServerLog {
 public:
  ServerLog() {
    lines().clear();
    saved_ = zlqtc_log_func;
    zlqtc_log_func = Record;
  }
  ~ServerLog() { zlqtc_log_func = saved_; }

  // True when some line of the level contains text.
  bool Has(int level, const std::string& text) const {
    for (const auto& [l, line] : lines()) {
      if (l == level && line.find(text) != std::string::npos) return true;
    }
    return false;
  }
  bool Has(const std::string& text) const {
    for (const auto& entry : lines()) {
      if (entry.second.find(text) != std::string::npos) return true;
    }
    return false;
  }
  std::string All() const {
    std::string all;
    for (const auto& entry : lines()) all += entry.second;
    return all;
  }

 private:
  static std::vector<std::pair<int, std::string>>& lines() {
    static std::vector<std::pair<int, std::string>> recorded;
    return recorded;
  }
  static int Record(int level, const char* format, ...) {
    char text[2048];
    va_list args;
    va_start(args, format);
    // Longer messages are cut to 2047 characters plus the terminator, so a test cannot find text
    // beyond that.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    lines().emplace_back(level, text);
    return 0;
  }
  zlqtc_log_func_t saved_;
};

}  // namespace zlqtest
