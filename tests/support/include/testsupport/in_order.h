// A check that texts appear in an output in a given order.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zlqtest {

// Success when each text is found after the end of the one before it.
inline ::testing::AssertionResult InOrder(const std::string& out, const std::vector<std::string>& texts) {
  std::size_t at = 0;
  for (const std::string& text : texts) {
    const std::size_t found = out.find(text, at);
    if (found == std::string::npos)
      return ::testing::AssertionFailure() << "missing (in order) [" << text << "] in\n" << out;
    at = found + text.size();
  }
  return ::testing::AssertionSuccess();
}

}  // namespace zlqtest
