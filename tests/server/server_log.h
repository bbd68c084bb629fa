// The server's log hook captured for one test, with the lookups the
// server's tests make.
#pragma once

#include <string>

#include "testsupport/log_capture.h"

namespace zlqtest {

class ServerLog : public LogCapture {
 public:
  bool Has(int level, const std::string& text) const { return Contains(level, text); }
  bool Has(const std::string& text) const { return All().find(text) != std::string::npos; }
  std::string All() const {
    std::string all;
    for (const LogLine& line : lines()) all += line.text;
    return all;
  }
};

}  // namespace zlqtest
