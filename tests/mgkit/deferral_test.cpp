// The thread's queue of calls deferred until its outermost scope ends: in
// order, nothing run while a scope is open, and a neighbour called from a
// deferred call may defer and call back again.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "mgkit/deferral.h"

namespace {

using mgkit::defer;
using mgkit::DeferScope;

std::vector<std::string> seen;

auto note(std::string what) {
  return [what] { seen.push_back(what); };
}

class DeferralTest : public ::testing::Test {
 protected:
  void SetUp() override { seen.clear(); }
};

TEST_F(DeferralTest, OutsideEveryScopeACallRunsAtOnce) {
  defer(note("now"));
  EXPECT_EQ(seen, (std::vector<std::string>{"now"}));
}

TEST_F(DeferralTest, CallsWaitForTheOutermostScopeAndRunInOrder) {
  {
    DeferScope outer;
    defer(note("a"));
    {
      DeferScope inner;
      defer(note("b"));
    }
    EXPECT_TRUE(seen.empty()) << "the outer scope is still open";
    defer(note("c"));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c"}));
}

// A layer hands up (a) to a neighbour that calls its own neighbour at once
// (a2): nothing is held any more, so that runs within a, before b.
TEST_F(DeferralTest, WhatARunningCallDefersOutsideAScopeRunsWithinIt) {
  {
    DeferScope scope;
    defer([] {
      seen.push_back("a");
      defer(note("a2"));
      seen.push_back("a done");
    });
    defer(note("b"));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "a2", "a done", "b"}));
}

// A running call sends again (a scope of its own) and gets an answer: what
// still waited from before goes first.
TEST_F(DeferralTest, AScopeClosedByARunningCallRunsWhatWaitsInOrder) {
  {
    DeferScope scope;
    defer([] {
      seen.push_back("a");
      {
        DeferScope send;
        defer(note("c"));
      }
      seen.push_back("a done");
    });
    defer(note("b"));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c", "a done"}));
}

TEST_F(DeferralTest, EachThreadHasItsOwnQueue) {
  DeferScope scope;
  defer(note("held here"));
  std::thread other([] { defer(note("there, at once")); });
  other.join();
  EXPECT_EQ(seen, (std::vector<std::string>{"there, at once"}));
}

}  // namespace
