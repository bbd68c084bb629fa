// The framework stand-in: added threads run once each under server_run,
// which returns when they have; server_init forgets what was added; the
// time text.
#include <gtest/gtest.h>

#include <atomic>
#include <regex>

#include "tcpserver/tcpserver.h"

namespace {

std::atomic<int> g_runs{0};
std::atomic<int> g_non_null_arguments{0};

void* Count(void* argument) {
  if (argument != nullptr) ++g_non_null_arguments;
  ++g_runs;
  return nullptr;
}

TEST(TcpServer, AddedThreadsRunOnceEachAndTheRunLoopReturnsAfterThem) {
  g_runs = 0;
  ASSERT_EQ(server_init(), 0);
  EXPECT_EQ(thread_addThreads(0, Count, "none"), -1);
  EXPECT_EQ(thread_addThreads(1, nullptr, "none"), -1);
  ASSERT_EQ(thread_addThreads(2, Count, "two"), 0);
  ASSERT_EQ(thread_addThreads(1, Count, "one"), 0);
  EXPECT_EQ(server_run(), 0);
  EXPECT_EQ(g_runs, 3);
  EXPECT_EQ(g_non_null_arguments, 0);

  ASSERT_EQ(thread_addThreads(1, Count, "forgotten"), 0);
  ASSERT_EQ(server_init(), 0);
  EXPECT_EQ(server_run(), 0);
  EXPECT_EQ(g_runs, 3) << "server_init forgets what was added before";
}

TEST(TcpServer, TimeOfDayText) {
  char text[9] = "xxxxxxxx";
  time_formatCurrentTime(text);
  EXPECT_TRUE(std::regex_match(text, std::regex(R"(\d\d:\d\d:\d\d)"))) << text;
}

}  // namespace
