// Configuration-block check, the log hook and the IPv4 text helper.
#include <gtest/gtest.h>

#include <cstring>

#include "module/init_cfg.h"
#include "testsupport/log_capture.h"

namespace {

// Runs zlqtc_verify_init_cfg over a table of configurations, then checks the log hook, the IPv4
// text helper and the name decoders. The do-nothing functions that come first supply non-null
// callback pointers, and each table row picks which of them to install through a bit mask. Where
// log output matters, a LogCapture made at the start of the case or test collects it.
int CreateRtp(void*, zlqtc_codec_request_leg_t*, zlqtc_codec_reply_leg_t*, void**) { return 0; }
int CreateRtpPort(void*, uint32_t, uint32_t*, void**) { return 0; }
int DestroyRtp(void*, void*) { return 0; }

// One bit for each callback, so a case can leave out exactly one: kPort | kDestroy is 6 and omits
// create_rtp.
enum Callbacks : unsigned { kCreate = 1, kPort = 2, kDestroy = 4, kAll = 7 };

struct CfgCase {
  const char* name;
  int mode;
  uint32_t nics;
  unsigned callbacks;
  int expected;
  const char* message;  // ERROR line expected on failure
};

TEST(VerifyInitCfg, Rules) {
  // The loop below does not set release_rtp_port, so each accepted row also shows that it may be
  // null. The rows with 32 and 33 interfaces sit on either side of the upper limit, and 0 is
  // accepted for a client but refused for a server.
  const CfgCase cases[] = {
      {"client needs no interfaces", ZLQTC_MODE_SOAP_CLIENT, 0, kAll, 0, nullptr},
      {"server needs no callbacks", ZLQTC_MODE_SOAP_SERVER, 1, 0, 0, nullptr},
      {"library with everything", ZLQTC_MODE_LIBRARY, 1, kAll, 0, nullptr},
      {"release_rtp_port is optional", ZLQTC_MODE_LIBRARY, 32, kAll, 0, nullptr},
      {"library without create_rtp", ZLQTC_MODE_LIBRARY, 1, kPort | kDestroy, -1,
       "ZLQTC: Error invalid create_rtp func pointer NULL\n"},
      {"library without create_rtp_port", ZLQTC_MODE_LIBRARY, 1, kCreate | kDestroy, -1,
       "ZLQTC: Error invalid create_rtp_port func pointer NULL\n"},
      {"client without destroy_rtp", ZLQTC_MODE_SOAP_CLIENT, 0, kCreate | kPort, -1,
       "ZLQTC: Error invalid destroy_rtp func pointer NULL\n"},
      {"33 interfaces", ZLQTC_MODE_LIBRARY, 33, kAll, -1,
       "ZLQTC: Error host_nic_vocallo_sz value is not in range 33\n"},
      {"client with 33 interfaces", ZLQTC_MODE_SOAP_CLIENT, 33, kAll, -1,
       "ZLQTC: Error host_nic_vocallo_sz value is not in range 33\n"},
      {"server with 0 interfaces", ZLQTC_MODE_SOAP_SERVER, 0, 0, -1,
       "ZLQTC: Error host_nic_vocallo_sz value is not in range 0\n"},
      {"mode 3", 3, 1, kAll, -1, "ZLQTC: Error cfg mode value is not in range 3\n"},
      {"mode -1", -1, 1, kAll, -1, "ZLQTC: Error cfg mode value is not in range -1\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    zlqtest::LogCapture log;
    // The empty braces null the pointers, so a callback whose bit is clear is really missing.
    zlqtc_init_cfg_t cfg{};
    cfg.operation_mode = c.mode;
    cfg.host_nic_vocallo_sz = c.nics;
    if (c.callbacks & kCreate) cfg.create_rtp = &CreateRtp;
    if (c.callbacks & kPort) cfg.create_rtp_port = &CreateRtpPort;
    if (c.callbacks & kDestroy) cfg.destroy_rtp = &DestroyRtp;
    EXPECT_EQ(zlqtc_verify_init_cfg(&cfg), c.expected);
    if (c.message != nullptr) {
      ASSERT_EQ(log.lines().size(), 1u);
      EXPECT_EQ(log.lines()[0].level, ZLQTC_LOGLEVEL_ERROR);
      const std::string& text = log.lines()[0].text;
      // A result of 0 from rfind with start position 0 means the text begins with the function
      // name. The message is then searched for anywhere, since other text may lie between.
      EXPECT_EQ(text.rfind("zlqtc_verify_init_cfg:", 0), 0u) << text;
      EXPECT_NE(text.find(c.message), std::string::npos) << text;
    } else {
      EXPECT_TRUE(log.lines().empty());
    }
  }
}

TEST(VerifyInitCfg, NullHookStaysSilentAndNullBlockFails) {
  zlqtc_log_func = nullptr;
  zlqtc_init_cfg_t cfg{};
  // Mode 7 is out of range, so the check has an error to report and must return -1 without calling
  // through the null hook.
  cfg.operation_mode = 7;
  EXPECT_EQ(zlqtc_verify_init_cfg(&cfg), -1);
  EXPECT_EQ(zlqtc_verify_init_cfg(nullptr), -1);
}

TEST(LogHook, LongMessagesArriveWhole) {
  zlqtest::LogCapture log;
  // With "|7\n" the message is 1503 characters long and must arrive as one line, neither cut nor
  // split.
  const std::string long_text(1500, 'x');
  EXPECT_EQ(zlqtc_print(ZLQTC_LOGLEVEL_WARN, "%s|%d\n", long_text.c_str(), 7), 0);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].level, ZLQTC_LOGLEVEL_WARN);
  EXPECT_EQ(log.lines()[0].text, long_text + "|7\n");
}

TEST(Ipv4Text, TopOctetFirstAndBounded) {
  char buf[16];
  EXPECT_EQ(zlqtc_codec_ipv4_hex_to_str(0x0A010203u, buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "10.1.2.3");
  EXPECT_EQ(zlqtc_codec_ipv4_hex_to_str(0xFFFFFFFFu, buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "255.255.255.255");
  char small[6];
  EXPECT_EQ(zlqtc_codec_ipv4_hex_to_str(0xC0A80001u, small, sizeof small), 0);
  EXPECT_STREQ(small, "192.1");
  EXPECT_EQ(zlqtc_codec_ipv4_hex_to_str(1, nullptr, 4), -1);
}

TEST(Decoders, NamesOfLevelsAndCodecs) {
  EXPECT_STREQ(ZLQTC_LOGLEVEL_DECODE(ZLQTC_LOGLEVEL_STATS), "ZLQTC_STATS");
  EXPECT_STREQ(ZLQTC_LOGLEVEL_DECODE(ZLQTC_LOGLEVEL_PUBLIC), "Unkown");
  EXPECT_STREQ(ZLQTC_CODEC_ID_DECODE(ZLQTC_CODEC_AMR_1220), "ZLQTC_CODEC_AMR_1220");
  EXPECT_STREQ(ZLQTC_CODEC_ID_DECODE(ZLQTC_CODEC_ILBC), "ZLQTC_CODEC_ILBC_133");
  EXPECT_STREQ(ZLQTC_CODEC_ID_DECODE(ZLQTC_CODEC_SIREN7_48), "ZLQTC_CODEC_SIREN7_48");
  EXPECT_STREQ(ZLQTC_CODEC_ID_DECODE(ZLQTC_CODEC_MAX_ID), "Unknown");
  EXPECT_STREQ(ZLQTC_CODEC_ID_DECODE(0), "Unknown");
  int named = 0;
  // Each comparison adds 1 when the id has a name, so a name added to or lost from the decoder
  // changes the total.
  for (uint32_t id = 0; id < 256; ++id) named += std::strcmp(ZLQTC_CODEC_ID_DECODE(id), "Unknown") != 0;
  EXPECT_EQ(named, 28);
}

}  // namespace
