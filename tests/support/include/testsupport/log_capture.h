// Captures what the library hands to its log hook, one entry per call.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "zlqtc/zlqtc.h"

namespace zlqtest {

struct LogLine {
  int level;
  std::string text;
};

inline std::vector<LogLine>& CapturedLog() {
  static std::vector<LogLine> lines;
  return lines;
}

inline std::mutex& CapturedLogMutex() {
  static std::mutex m;
  return m;
}

// Safe to call from several threads; read the lines once they are done.
inline int CaptureLog(int level, const char* format, ...) {
  char buf[2048];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  std::lock_guard<std::mutex> guard(CapturedLogMutex());
  CapturedLog().push_back({level, buf});
  return 0;
}

// Installs the capturing hook for the life of the object.
class LogCapture {
 public:
  LogCapture() {
    CapturedLog().clear();
    zlqtc_log_func = &CaptureLog;
  }
  ~LogCapture() { zlqtc_log_func = nullptr; }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogLine>& lines() const { return CapturedLog(); }
  bool Contains(int level, const std::string& text) const {
    for (const auto& l : CapturedLog()) {
      if (l.level == level && l.text.find(text) != std::string::npos) return true;
    }
    return false;
  }
};

}  // namespace zlqtest
