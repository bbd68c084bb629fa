// libzlqtc_node (static build) initialised against a test server, with
// application callbacks that record what the library asks of them.
#ifndef ZLQ_TEST_NODE_FIXTURE_H
#define ZLQ_TEST_NODE_FIXTURE_H

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "zlqtc/zlqtc_node.h"

namespace zlqtest {

// What the application's callbacks were asked, in order: "port a 0x0a000001"
// (leg from the request's address), "rtp h1", "destroy h1", "release 20000 h1".
struct AppCalls {
  std::vector<std::string> log;
  int next_handle = 1;
  uint32_t next_port = 20000;
  int fail_port_call = 0;  // 1-based create_rtp_port call that fails (11), 0 none
  int fail_rtp_call = 0;   // 1-based create_rtp call that fails (12), 0 none
  bool port_writes_handle = true;
  int port_calls = 0, rtp_calls = 0;
};
extern AppCalls g_app;

// Handle n is the pointer value n; printed as "h<n>".
std::string handle_name(void* h);

zlqtc_init_cfg_t app_config(bool with_release = true);

// A request for PCMU 20 ms on leg a and `b_codec` 30 ms on leg b, from
// host 10.0.0.1/24 to host 10.0.0.2/24.
zlqtc_codec_request_t request(uint32_t b_codec = ZLQTC_CODEC_G729AB);
zlqtc_codec_request_t mirror_of(const zlqtc_codec_request_t& req);

class NodeTest : public ::testing::Test {
 protected:
  // Starts the library afresh (empty table, fresh callbacks) against `url`.
  void start(const std::string& url, bool with_release = true);
  void TearDown() override;
};

}  // namespace zlqtest

#endif
