// The dotted-IPv4 parser.
#include <gtest/gtest.h>

#include "ipv4_text.h"
#include "server_log.h"

namespace {

// Runs the parser over a table of texts and checks its return code, the value it stores and what
// it logs. A refused text can still store the octets read up to that point: "10.1.2" returns 1 and
// leaves 0x0A010200. Empty parts are skipped, so "10..1.2.3" is accepted as 10.1.2.3.
TEST(Ipv4Text, Table) {
  struct Case {
    const char* text;
    int result;
    std::uint32_t value;
    const char* message;  // logged at ERROR; "" for none
  } cases[] = {
      {"10.1.2.3", 0, 0x0A010203, ""},
      {"255.255.255.255", 0, 0xFFFFFFFF, ""},
      {"0.0.0.0", 0, 0, ""},
      {"10..1.2.3", 0, 0x0A010203, ""},
      {"10.1.2", 1, 0x0A010200, "CNT ERROR IP=10.1.2 = IP=0x0A010200 cnt=1 p=(null) tip=10"},
      {"10.1.2.3.4", 1, 0x0A010203, "CNT ERROR IP=10.1.2.3.4 = IP=0x0A010203 cnt=-1 p=4 tip=10"},
      {"10.1.2.300", 1, 0x0A010200, "zlqtc_codec_ipv4_str_hex(): Error: Invalid IP 10.1.2.300"},
      {"10.1.2.-1", 1, 0x0A010200, "Invalid IP 10.1.2.-1"},
      {"10.1.x.3", 1, 0x0A010000, "Invalid IP 10.1.x.3"},
      {"10.1.2.3 ", 1, 0x0A010200, "Invalid IP"},
      {"", 1, 0, "CNT ERROR"},
      {"1234567890123456", 1, 0, ""},  // 16 characters: refused without a message
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    zlqtest::ServerLog log;
    // Starting from a value no row expects shows that the parser stores a result even when it
    // refuses the text.
    std::uint32_t value = 0xDEADBEEF;
    EXPECT_EQ(zlqsrv::zlqtc_codec_ipv4_str_hex(c.text, &value), c.result);
    EXPECT_EQ(value, c.value);
    if (c.message[0] != '\0') {
      EXPECT_TRUE(log.Has(ZLQTC_LOGLEVEL_ERROR, c.message)) << log.All();
    } else {
      EXPECT_EQ(log.All(), "");
    }
  }
}

}  // namespace
