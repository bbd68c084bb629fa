// The log's checks and a fixture with the stack's tasks running; the
// management blocks are the shared ones.
#pragma once

#include <gtest/gtest.h>

#include "mg_test_app.h"
#include "testsupport/mg_mngmt_blocks.h"

namespace mgtest {

inline bool logHas(const std::vector<LogLine>& log, int level, const std::string& part) {
  for (const auto& [lvl, text] : log) {
    if (lvl == level && text.find(part) != std::string::npos) return true;
  }
  return false;
}

// The library started with the stack manager, TUCL and H.248 tasks.
class StackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zlq_mg_event_interface_t t = table();
    ASSERT_EQ(zlq_mg_init_gen(&t), 0);
    zlq_mg_init_sm();
    zlq_mg_init_tucl();
    zlq_mg_init_mg();
    takeLog();
  }
  void TearDown() override {
    zlq_mg_free_mg();
    zlq_mg_free_tucl();
    zlq_mg_free_sm();
    ASSERT_EQ(zlq_mg_free_gen(), 0);
  }
};

}  // namespace mgtest
