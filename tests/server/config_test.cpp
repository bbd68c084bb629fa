// The XML configuration reader: one table of files with what each gives, and
// one of files that must stop the server.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include "config_file.h"
#include "testsupport/fake_tc.h"
#include "server_log.h"
#include "settings.h"

namespace {

using zlqsrv::g_init;

// Writes small XML files, runs the configuration reader on them, and checks the settings it leaves
// in globals or the errors it logs. The helpers nest: Param goes into Settings or Vocallo, and
// File wraps the result in the root element. Each loop that reads such files calls ResetSettings
// first, because the reader adds to global state and one row's entries would otherwise show up in
// the next. Ip builds the expected addresses with the first octet in the top byte, so Ip(192, 168,
// 5, 100) is 0xC0A80564.
constexpr std::uint32_t Ip(unsigned a, unsigned b, unsigned c, unsigned d) {
  return a << 24 | b << 16 | c << 8 | d;
}

// The two interfaces have masks of different length, so a module address shows whether the mask
// was applied: eth0 keeps three octets of its own address, eth1 only two.
class ConfigFile : public ::testing::Test {
 protected:
  void SetUp() override {
    fake_tc::Reset();
    zlqsrv::ResetSettings();
    auto fake = fake_tc::Get();
    fake.state.interfaces.push_back(
        fake_tc::Interface("eth0", "02-00-00-00-00-01", "192.168.5.7", "255.255.255.0", "192.168.5.1"));
    fake.state.interfaces.push_back(
        fake_tc::Interface("eth1", "02-00-00-00-00-02", "10.1.2.3", "255.255.0.0", "10.1.2.3"));
  }
  // A test that never wrote the file is fine here: remove then just fails, and the result is
  // ignored.
  void TearDown() override { std::remove(path_.c_str()); }

  // Each call replaces the previous content. The temporary stream closes the file at the end of
  // its statement, before the reader opens it.
  int Read(const std::string& xml) {
    std::ofstream(path_) << xml;
    return zlqsrv::zlqtc_parse_xml_config_file(path_.c_str());
  }

  // The process id keeps test programs that run at the same time from overwriting each other's
  // file.
  const std::string path_ = "/tmp/zlqtc_config_test_" + std::to_string(getpid()) + ".xml";
};

std::string Settings(const std::string& params) { return "<settings>" + params + "</settings>"; }
// Name and value go into the XML unescaped, so they must hold no quotes, ampersands or angle
// brackets.
std::string Param(const std::string& name, const std::string& value) {
  return "<param name=\"" + name + "\" value=\"" + value + "\"/>";
}
// The name attribute selects the host interface whose addresses the entry starts from.
std::string Vocallo(const std::string& eth, const std::string& params = "") {
  return "<vocallo name=\"" + eth + "\">" + params + "</vocallo>";
}
std::string File(const std::string& body) { return "<?xml version=\"1.0\"?>\n<zlqtc>" + body + "</zlqtc>\n"; }
// Refers straight into g_init, so it shows the row read last and changes with the next reset.
const zlqtc_host_nic_vocallo_cfg_t& Entry(int i) { return g_init.host_nic_vocallo_cfg[i]; }

TEST_F(ConfigFile, FilesThatAreRead) {
  // The checks run after the file has been read and look only at globals. An ASSERT inside one
  // leaves just that lambda, so the remaining rows still run. In the long bind address row, "0x"
  // and 58 zeros go in, and "0x" with 47 zeros, 49 characters, is kept.
  struct Case {
    const char* what;
    std::string body;
    std::function<void()> check;
  } cases[] = {
      {"defaults, settings only", Settings(""),
       [] {
         // An empty settings element changes nothing, so these are the values ResetSettings
         // leaves.
         EXPECT_STREQ(zlqsrv::zlqtc_server_ip_str, "127.10.10.1");
         EXPECT_EQ(zlqsrv::zlqtc_server_port, 64055u);
         EXPECT_EQ(zlqsrv::zlqtc_cpu_high, 90u);
         EXPECT_EQ(zlqsrv::zlqtc_cpu_low, 80u);
         EXPECT_EQ(g_init.host_nic_vocallo_sz, 0u);
       }},
      {"every setting, later ones win, unknown names ignored",
       Settings(Param("bindaddr", "10.9.9.9") + Param("bindport", "8080") + Param("colour", "blue")) +
           "<other/>" + Settings(Param("bindport", "8081") + Param("cpulow", "0") + Param("cpuhigh", "95")),
       [] {
         // Given only in the first settings element, and still in force after the second: a later
         // element overrides just the names it repeats, as bindport shows by going from 8080 to
         // 8081.
         EXPECT_STREQ(zlqsrv::zlqtc_server_ip_str, "10.9.9.9");
         EXPECT_EQ(zlqsrv::zlqtc_server_port, 8081u);
         // 95 is the highest value accepted, and the 0 below is the lowest.
         EXPECT_EQ(zlqsrv::zlqtc_cpu_high, 95u);
         EXPECT_EQ(zlqsrv::zlqtc_cpu_low, 0u);
       }},
      {"a 60-character bind address keeps its first 49",
       Settings(Param("bindaddr", "0x" + std::string(58, '0'))),
       [] { EXPECT_EQ(std::string(zlqsrv::zlqtc_server_ip_str), "0x" + std::string(47, '0')); }},
      {"an entry from the interface, defaults", "<vocallos>" + Vocallo("eth0") + "</vocallos>",
       [] {
         // Stops this check before it looks at an entry that was not filled in.
         ASSERT_EQ(g_init.host_nic_vocallo_sz, 1u);
         EXPECT_STREQ(Entry(0).host_mac.mac_str, "02-00-00-00-00-01");
         EXPECT_EQ(Entry(0).host_ip, Ip(192, 168, 5, 7));
         EXPECT_EQ(Entry(0).host_ip_netmask, Ip(255, 255, 255, 0));
         EXPECT_EQ(Entry(0).vocallo_ip_netmask, Ip(255, 255, 255, 0));
         EXPECT_EQ(Entry(0).vocallo_ip, Ip(192, 168, 5, 100));
         EXPECT_EQ(Entry(0).gateway_ip, Ip(192, 168, 5, 1));
         EXPECT_EQ(Entry(0).vocallo_base_udp_port, 10000u);
         EXPECT_EQ(Entry(0).silence_suppression, 0u);
         EXPECT_EQ(Entry(0).vocallo_macs_sz, 0u);
       }},
      {"module address and ports from params, entries of two vocallos elements appended",
       "<vocallos>" + Vocallo("eth0", Param("base_ip_octet", "20") + Param("baseudp", "20000")) +
           "</vocallos>" + "<vocallos>" +
           Vocallo("ETH1", Param("vocallo_base_addr", "20") + Param("base_udp", "0") +
                               Param("silence_suppression", "1")) +
           "</vocallos>",
       [] {
         // The second vocallos element adds to the first one's entries instead of replacing them.
         // Its "ETH1" must find eth1, so interface names match regardless of case.
         ASSERT_EQ(g_init.host_nic_vocallo_sz, 2u);
         EXPECT_EQ(Entry(0).vocallo_ip, Ip(192, 168, 5, 20));
         EXPECT_EQ(Entry(0).vocallo_base_udp_port, 20000u);
         EXPECT_EQ(Entry(1).vocallo_ip, Ip(10, 1, 0, 20));
         EXPECT_EQ(Entry(1).vocallo_base_udp_port, 10000u) << "0 leaves the default";
         EXPECT_EQ(Entry(1).silence_suppression, 1u);
       }},
      {"vocalloaddr then base_ip_octet, and the other way round",
       "<vocallos>" + Vocallo("eth0", Param("vocalloaddr", "10.0.0.9") + Param("base_ip_octet", "7")) +
           Vocallo("eth0", Param("base_ip_octet", "7") + Param("vocalloaddr", "10.0.0.9")) + "</vocallos>",
       [] {
         EXPECT_EQ(Entry(0).vocallo_ip, Ip(10, 0, 0, 7));
         EXPECT_EQ(Entry(1).vocallo_ip, Ip(10, 0, 0, 9));
       }},
      {"32 host interfaces fit",
       [] {
         std::string many;
         // This is the most the reader takes, and repeating one interface is allowed; the next
         // test shows 33 being refused.
         for (int i = 0; i < 32; ++i) many += Vocallo("eth0");
         return "<vocallos>" + many + "</vocallos>";
       }(),
       [] { EXPECT_EQ(g_init.host_nic_vocallo_sz, 32u); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    zlqsrv::ResetSettings();
    zlqtest::ServerLog log;
    // A failed read leaves nothing worth checking, so the test ends here and shows the log.
    ASSERT_EQ(Read(File(c.body)), 0) << log.All();
    c.check();
  }
}

// Several rows sit on an edge. cpulow must be strictly below cpuhigh, so 90 against the default 90
// is refused, and cpuhigh 40 clashes with the default cpulow of 80 though the file never mentions
// it. A number too long to read, 99999999999, counts as no number and not as out of range.
TEST_F(ConfigFile, FilesThatStopTheServer) {
  std::string too_many;
  // One more than the 32 entries that fit.
  for (int i = 0; i < 33; ++i) too_many += Vocallo("eth0");
  struct Case {
    // Holds the complete text, not just a body, so the last rows can give broken XML or an empty
    // file.
    std::string file;
    const char* message;  // logged at ERROR before "could not parse file"
  } cases[] = {
      {File(Settings(Param("bindport", "8080x"))), "settings param bindport: [8080x] is not a number"},
      {File(Settings(Param("bindport", "abc"))), "bindport: [abc] is not a number"},
      {File(Settings(Param("bindport", ""))), "bindport: [] is not a number"},
      {File(Settings(Param("bindport", "0"))), "bindport: [0] is out of range (1..65535)"},
      {File(Settings(Param("bindport", "65536"))), "bindport: [65536] is out of range"},
      {File(Settings(Param("bindport", "99999999999"))), "bindport: [99999999999] is not a number"},
      {File(Settings(Param("cpuhigh", "96"))), "cpuhigh: [96] is out of range (0..95)"},
      {File(Settings(Param("cpuhigh", "-5"))), "cpuhigh: [-5] is not a number"},
      {File(Settings(Param("cpulow", "90"))), "cpulow 90 must be below cpuhigh 90"},
      {File(Settings(Param("cpuhigh", "40"))), "cpulow 80 must be below cpuhigh 40"},
      {File(Settings("<param name=\"bindport\"/>")), "XML parameter missing either name or value"},
      {File(Settings("<param value=\"1\"/>")), "XML parameter missing either name or value"},
      {File("<vocallos>" + Vocallo("eth0", "<param name=\"baseudp\"/>") + "</vocallos>"),
       "XML parameter missing either name or value"},
      {File("<vocallos>" + Vocallo("eth0", Param("baseudp", "63537")) + "</vocallos>"),
       "baseudp: [63537] is out of range"},
      {File("<vocallos>" + Vocallo("eth0", Param("base_udp", "1e4")) + "</vocallos>"),
       "base_udp: [1e4] is not a number"},
      {File("<vocallos>" + Vocallo("eth0", Param("base_ip_octet", "256")) + "</vocallos>"),
       "base_ip_octet: [256] is out of range (0..255)"},
      {File("<vocallos>" + Vocallo("eth0", Param("silence_suppression", "257")) + "</vocallos>"),
       "silence_suppression: [257] is out of range"},
      {File("<vocallos>" + Vocallo("eth0", Param("vocalloaddr", "10.1.2")) + "</vocallos>"),
       "vocalloaddr: [10.1.2] is not an IPv4 address"},
      {File("<vocallos>" + Vocallo("eth9") + "</vocallos>"), "Error: failed to find eth dev eth9"},
      {File("<vocallos><vocallo/></vocallos>"), "vocallo element without a name"},
      {File("<vocallos>" + too_many + "</vocallos>"), "more than 32 vocallo elements"},
      {"<zlqtc><settings></zlqtc>", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.substr(0, 200));
    zlqsrv::ResetSettings();
    zlqtest::ServerLog log;
    EXPECT_EQ(Read(c.file), -1);
    // An empty message is found in any line, so for the last two rows this asks only for some line
    // at ERROR.
    EXPECT_TRUE(log.Has(ZLQTC_LOGLEVEL_ERROR, c.message)) << log.All();
    // Whatever the specific reason, the general line naming the file must be logged too.
    EXPECT_TRUE(log.Has(ZLQTC_LOGLEVEL_ERROR, "Error: could not parse file " + path_ + "\n")) << log.All();
  }
}

// The bind address: every form the listener's bind reads without a name
// lookup is kept as written; anything else stops the server at once, with
// the reason: no numeric address, or a scope naming no interface here.
TEST_F(ConfigFile, BindAddresses) {
  enum Outcome { kKept, kNoAddress, kNoScopeInterface };
  struct Case {
    std::string value;
    Outcome outcome;
  } cases[] = {
      {"127.10.10.1", kKept},
      {"0.0.0.0", kKept},
      {"255.255.255.255", kKept},
      {"127.1", kKept},            // short forms: 127.0.0.1
      {"2130706433", kKept},       // one 32-bit number
      {"0x7f.0.0.1", kKept},       // hexadecimal parts
      {"127.010.010.001", kKept},  // leading zeros: octal, 127.8.8.1 to the bind
      {"::1", kKept},
      {"::ffff:127.10.10.1", kKept},
      {"fe80::1%lo", kKept},  // with its scope
      {"*", kKept},           // every address
      {"127.10.10.999", kNoAddress},
      {"256.1.1.1", kNoAddress},
      {"1.2.3.4.5", kNoAddress},
      {"4294967296", kNoAddress},
      {"127.0.0.1.", kNoAddress},
      {"localhost", kNoAddress},
      {"zlqtc.example.com", kNoAddress},
      {"", kNoAddress},
      {" 127.0.0.1", kNoAddress},
      {"127.0.0.1 ", kNoAddress},
      {"127.0.0.1:64055", kNoAddress},
      {"[::1]", kNoAddress},
      {"127.0.0.1/8", kNoAddress},
      {"**", kNoAddress},
      {"::1%no-such-if0", kNoScopeInterface},
      {"fe80::1%eth-none9", kNoScopeInterface},
      {"fe80::1%", kNoAddress},              // no scope at all
      {"fe80::x%lo", kNoAddress},            // the address is what fails
      {"10.0.0.1%no-such-if0", kNoAddress},  // IPv4 has no scope
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("[" + c.value + "]");
    zlqsrv::ResetSettings();
    zlqtest::ServerLog log;
    const int result = Read(File(Settings(Param("bindaddr", c.value))));
    if (c.outcome == kKept) {
      EXPECT_EQ(result, 0) << log.All();
      // The text itself is compared, so "127.1" must stay "127.1" and not be rewritten as
      // 127.0.0.1.
      EXPECT_EQ(std::string(zlqsrv::zlqtc_server_ip_str), c.value);
      continue;
    }
    EXPECT_EQ(result, -1);
    const std::string no_address = "Error: settings param bindaddr: [" + c.value +
                                   "] is not an address to bind (a numeric IPv4 or IPv6 "
                                   "address of at most 49 characters, not a host name)\n";
    // For a value without "%", find returns npos and adding 1 wraps to 0, so the whole value
    // becomes the scope. That does no harm, since the scope message must be absent for such a
    // value.
    const std::string scope = c.value.substr(c.value.find('%') + 1);
    const std::string no_interface = "Error: settings param bindaddr: [" + c.value + "] has the scope " +
                                     scope + ", which names no interface of this host\n";
    const bool scope_refused = c.outcome == kNoScopeInterface;
    // These two checks belong together: one reason must be logged and the other must not, so a
    // refusal never gives both.
    EXPECT_EQ(log.Has(ZLQTC_LOGLEVEL_ERROR, no_interface), scope_refused) << log.All();
    EXPECT_EQ(log.Has(ZLQTC_LOGLEVEL_ERROR, no_address), !scope_refused) << log.All();
    EXPECT_TRUE(log.Has(ZLQTC_LOGLEVEL_ERROR, "Error: could not parse file " + path_ + "\n")) << log.All();
    // The default set by ResetSettings must survive a refusal.
    EXPECT_STREQ(zlqsrv::zlqtc_server_ip_str, "127.10.10.1") << "a refused value is not kept";
  }
}

TEST_F(ConfigFile, InterfaceDetectionDecidesBeforeTheFileIsOpened) {
  struct Case {
    int detect_result;
    int expected;
  } cases[] = {{-1, -1}, {-7, -7}, {0, -1}};
  // A negative detection result is handed on unchanged, so -7 comes back as -7, while 0 comes back
  // as -1.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.detect_result);
    fake_tc::Get().state.detect_result = c.detect_result;
    zlqtest::ServerLog log;
    EXPECT_EQ(zlqsrv::zlqtc_parse_xml_config_file("/nonexistent/zlqtc.xml"), c.expected);
    EXPECT_FALSE(log.Has("could not parse file")) << "the file is not opened";
  }
}

}  // namespace
