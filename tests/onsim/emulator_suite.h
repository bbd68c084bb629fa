// A test suite whose tests share one emulated module network (made by the
// first test, removed after the last) and run inside its host namespace,
// where discovery's sockets must live. Each test ends with a deactivation.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "testsupport/simnet.h"
#include "zlqtc/zlqtc_modules.h"

namespace zlqtest {

// A MAC as the library writes it ("02-5a-51-4d-01-00").
inline std::string LibraryMacText(const Mac& mac) {
  char text[ZLQTC_MAC_STR_SZ];
  std::snprintf(text, sizeof text, "%02x-%02x-%02x-%02x-%02x-%02x", mac[0], mac[1], mac[2], mac[3], mac[4],
                mac[5]);
  return text;
}

// Suite: a class with `static SimNet::Options NetOptions()`.
template <class Suite>
class EmulatorSuite : public ::testing::Test {
 protected:
  static std::unique_ptr<SimNet>& Sim() {
    static std::unique_ptr<SimNet> sim;
    return sim;
  }
  static void TearDownTestSuite() { Sim().reset(); }

  void SetUp() override {
    ZLQ_REQUIRE_ROOT();
    if (!Sim()) {
      std::string why;
      Sim() = SimNet::create(Suite::NetOptions(), &why);
      ASSERT_TRUE(Sim()) << why;
    }
    in_host_ = std::make_unique<NetnsGuard>(Sim()->host_ns());
    ASSERT_TRUE(in_host_->ok());
  }
  void TearDown() override {
    zlqtc_deactivate_modules();
    in_host_.reset();
  }

  std::unique_ptr<NetnsGuard> in_host_;
};

}  // namespace zlqtest
