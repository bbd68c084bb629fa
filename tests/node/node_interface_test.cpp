// The small calls of the interface: initialisation and its check, the
// detected count, the server URL accessors, the payload-type setter.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "node_fixture.h"

namespace zlqtest {
namespace {

// The log hook has no context argument, so captured lines have to live at file level.
std::vector<std::string> g_lines;
int capture(int, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  // vsnprintf cuts a longer line to 511 characters and still ends it with a null.
  char buf[512];
  vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  g_lines.push_back(buf);
  return 0;
}

TEST(NodeInterfaceTest, InitialisationChecksTheRequiredCallbacks) {
  EXPECT_EQ(zlqtc_detected_vocallo_modules(), 0);
  // Each row clears one callback of an otherwise complete configuration, so the single line logged
  // must name that one.
  struct {
    const char* missing;
    void (*clear)(zlqtc_init_cfg_t*);
  } const cases[] = {
      {"create_rtp", [](zlqtc_init_cfg_t* c) { c->create_rtp = nullptr; }},
      {"create_rtp_port", [](zlqtc_init_cfg_t* c) { c->create_rtp_port = nullptr; }},
      {"destroy_rtp", [](zlqtc_init_cfg_t* c) { c->destroy_rtp = nullptr; }},
  };
  for (const auto& c : cases) {
    zlqtc_init_cfg_t cfg = app_config();
    cfg.log = capture;
    c.clear(&cfg);
    g_lines.clear();
    int detected = 0;
    EXPECT_EQ(zlqtc_detect_init_modules(&cfg, &detected), -1) << c.missing;
    // The detected count is written even though the call returns -1.
    EXPECT_EQ(detected, 1);
    ASSERT_EQ(g_lines.size(), 1u);
    EXPECT_NE(g_lines[0].find(std::string("invalid ") + c.missing + " func pointer NULL"), std::string::npos);
    // A library left without a usable configuration refuses sessions.
    zlqtc_codec_request_t req = request();
    zlqtc_codec_reply_t reply{};
    EXPECT_EQ(zlqtc_create_transcoding_session(&req, &reply, 0), -1);
    zlqtc_deactivate_modules();
  }
  // Without release_rtp_port the configuration is still accepted: that callback is optional.
  zlqtc_init_cfg_t cfg = app_config(false);
  int detected = 0, activated = 0;
  EXPECT_EQ(zlqtc_detect_init_modules(&cfg, &detected), 0);
  EXPECT_EQ(zlqtc_activate_modules(&cfg, &activated), 0);
  EXPECT_EQ(activated, 1);
  EXPECT_EQ(zlqtc_detected_vocallo_modules(), 1);
  EXPECT_EQ(zlqtc_deactivate_modules(), 0);
}

TEST(NodeInterfaceTest, ServerUrlIsCutToFitBothWays) {
  char buf[64];
  // No URL has been set in this test, so this reads the built-in default.
  ASSERT_EQ(zlqtc_get_soap_server_url(buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "http://127.10.10.1:64055");

  const std::string longer = "http://" + std::string(293, 'h');  // 300 characters
  ASSERT_EQ(zlqtc_set_soap_server_url(longer.c_str()), 0);
  char big[400];
  zlqtc_get_soap_server_url(big, sizeof big);
  // The buffer of 400 bytes could hold all 300 characters, so the cut to 254 does not come from
  // its size.
  EXPECT_EQ(std::string(big), longer.substr(0, 254));

  char small[8] = "xxxxxxx";
  // A size of 5 leaves room for four characters and the null at index 4; the x at index 5 shows
  // that nothing was written past the size given.
  zlqtc_get_soap_server_url(small, 5);
  EXPECT_STREQ(small, "http");
  EXPECT_EQ(small[5], 'x');
  // With size 0 not even a null may be written, so the earlier text stays.
  zlqtc_get_soap_server_url(small, 0);
  EXPECT_STREQ(small, "http");
  EXPECT_EQ(zlqtc_set_soap_server_url(nullptr), -1);
}

TEST(NodeInterfaceTest, PayloadTypeSetterKnowsOnlyItsRows) {
  EXPECT_EQ(zlqtc_set_iana_code_based_on_codec_id(ZLQTC_CODEC_AMR_515, 99), -1);
  EXPECT_EQ(zlqtc_set_iana_code_based_on_codec_id(ZLQTC_CODEC_PCMU, 101), 0);
  // PCMU has the first row of the map, so the new value can be read straight from the table.
  EXPECT_EQ(iana_profile_map[0].iana_code, 101u);
  EXPECT_EQ(zlqtc_set_iana_code_based_on_codec_id(ZLQTC_CODEC_ILBC_152, 98), 0);  // the last row
}

}  // namespace
}  // namespace zlqtest
