// Text conversions of handles, MAC, IP and UDP addresses and DTMF tone ids.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "octvc1/octvc1_text.h"

namespace {

// Runs tables of inputs through the text conversions and checks both the result and what must stay
// unwritten. Destinations are filled beforehand with a marker, '#' for text, 0xEE for MAC bytes
// and kOld for handle words, so a write past the documented size shows up. The tests take no
// status from the parsers; how far one got is seen from the fields that still hold their marker.
constexpr std::uint8_t kUntouched = 0xEE;

TEST(MacText, BytesToText) {
  const tOCT_UINT8 mac[6] = {0x00, 0x1B, 0x2C, 0x0A, 0xFF, 0x01};
  std::array<char, 32> text;
  text.fill('#');
  OctVocSamplesMacAddr2Str(text.data(), mac);
  EXPECT_STREQ(text.data(), "00-1b-2c-0a-ff-01");
  EXPECT_EQ(text[cOCTVC1_TEXT_MAC_SIZE], '#');  // nothing past the terminator
}

struct MacCase {
  const char* text;
  std::array<std::uint8_t, 6> want;  // kUntouched: left as it was
};

// A field takes one or two hex digits, blanks before it are skipped, and a hyphen must follow
// before the next. Parsing stops at the first mismatch and keeps the bytes already stored: in
// "123-45-67-89-ab-cd" 0x12 is stored, then 3 stands where a hyphen is needed, so the other five
// bytes stay untouched.
const MacCase kMacCases[] = {
    {"00-1b-2c-0a-ff-01", {0x00, 0x1B, 0x2C, 0x0A, 0xFF, 0x01}},
    {"00-1B-2C-0A-FF-01", {0x00, 0x1B, 0x2C, 0x0A, 0xFF, 0x01}},
    {" 0- 1b-2C-a-f-1", {0x00, 0x1B, 0x2C, 0x0A, 0x0F, 0x01}},
    {"12-34", {0x12, 0x34, kUntouched, kUntouched, kUntouched, kUntouched}},
    {"12-34-", {0x12, 0x34, kUntouched, kUntouched, kUntouched, kUntouched}},
    {"12-zz-56-78-9a-bc", {0x12, kUntouched, kUntouched, kUntouched, kUntouched, kUntouched}},
    {"12:34:56:78:9a:bc", {0x12, kUntouched, kUntouched, kUntouched, kUntouched, kUntouched}},
    {"123-45-67-89-ab-cd", {0x12, kUntouched, kUntouched, kUntouched, kUntouched, kUntouched}},
    {"", {kUntouched, kUntouched, kUntouched, kUntouched, kUntouched, kUntouched}},
    {"01-02-03-04-05-06-07-08", {0x01, 0x02, 0x03, 0x04, 0x05, 0x06}},
};

TEST(MacText, TextToBytes) {
  for (const auto& c : kMacCases) {
    // The row with eight fields would reach indexes 6 and 7 if the parser did not stop after six;
    // the four guard bytes catch that.
    std::array<std::uint8_t, 10> buf;  // six bytes and a guard
    buf.fill(kUntouched);
    OctVocSamplesStr2MacAddr(buf.data(), c.text);
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(buf[i], c.want[i]) << '"' << c.text << "\" byte " << i;
    for (std::size_t i = 6; i < buf.size(); ++i) EXPECT_EQ(buf[i], kUntouched) << '"' << c.text << '"';
  }
}

tOCTDEV_IP_ADDRESS ipv4(std::uint32_t word0) { return {cOCTDEV_IP_VERSION_ENUM_4, {word0, 0, 0, 0}}; }

// Arguments come in reading order but are stored in reverse, because word 3 is printed first. For
// 2001:0db8:... the value 0x20010DB8 ends up in aulIpAddress[3].
tOCTDEV_IP_ADDRESS ipv6(std::uint32_t w3, std::uint32_t w2, std::uint32_t w1, std::uint32_t w0) {
  return {cOCTDEV_IP_VERSION_ENUM_6, {w0, w1, w2, w3}};
}

struct AddrCase {
  tOCTDEV_IP_ADDRESS ip;
  std::uint32_t port;
  const char* ip_text;
  const char* udp_text;
};

const AddrCase kAddrCases[] = {
    {ipv4(0xC0A80102u), 5060, "192.168.1.2", "192.168.1.2:5060"},
    {ipv4(0x00000000u), 0, "0.0.0.0", "0.0.0.0:0"},
    {ipv4(0xFFFFFFFFu), 65535, "255.255.255.255", "255.255.255.255:65535"},
    {ipv6(0, 0, 0, 1), 5060, "0000:0000:0000:0000:0000:0000:0000:0001",
     "[0000:0000:0000:0000:0000:0000:0000:0001]:5060"},
    {ipv6(0x20010DB8u, 0x00010002u, 0xABCD0000u, 0x0000FFFFu), 65535,
     "2001:0db8:0001:0002:abcd:0000:0000:ffff", "[2001:0db8:0001:0002:abcd:0000:0000:ffff]:65535"},
    {{2, {1, 2, 3, 4}}, 5060, "", ""},
    {{0xFFFFFFFFu, {1, 2, 3, 4}}, 5060, "", ""},
    // A port past 16 bits is cut to the documented buffer size.
    {ipv4(0xFFFFFFFFu), 0xFFFFFFFFu, "255.255.255.255", "255.255.255.255:42949"},
    {ipv4(0x01020304u), 0xFFFFFFFFu, "1.2.3.4", "1.2.3.4:4294967295"},
};

TEST(AddrText, IpAndUdp) {
  for (const auto& c : kAddrCases) {
    std::array<char, 64> text;
    text.fill('#');
    OctVocSamplesIpAddr2Str(text.data(), &c.ip);
    EXPECT_STREQ(text.data(), c.ip_text);
    // The limit follows the version, so an IPv4 text may not use the larger IPv6 size. Unknown
    // versions are held to the IPv4 size too.
    const std::size_t ip_size =
        c.ip.ulIpVersion == cOCTDEV_IP_VERSION_ENUM_6 ? cOCTVC1_TEXT_IPV6_SIZE : cOCTVC1_TEXT_IPV4_SIZE;
    for (std::size_t i = ip_size; i < text.size(); ++i) ASSERT_EQ(text[i], '#') << c.ip_text;

    const tOCTDEV_UDP_ADDRESS udp = {c.ip, c.port};
    text.fill('#');
    OctVocSamplesUdpAddr2Str(text.data(), &udp);
    EXPECT_STREQ(text.data(), c.udp_text);
    const std::size_t udp_size = c.ip.ulIpVersion == cOCTDEV_IP_VERSION_ENUM_6 ? cOCTVC1_TEXT_UDP_IPV6_SIZE
                                                                               : cOCTVC1_TEXT_UDP_IPV4_SIZE;
    for (std::size_t i = udp_size; i < text.size(); ++i) ASSERT_EQ(text[i], '#') << c.udp_text;
  }
}

TEST(DtmfText, Names) {
  // Ids 0 to 9 are the digits, 10 and 11 the star and hash, 12 to 15 the letters A to D. 16 is the
  // first id past the range and gets the fallback name.
  const struct {
    std::uint32_t id;
    const char* name;
  } cases[] = {
      {0, "DTMF 0"},  {9, "DTMF 9"},  {10, "DTMF *"},       {11, "DTMF #"},
      {12, "DTMF A"}, {15, "DTMF D"}, {16, "Unknown DTMF"}, {0xFFFFFFFFu, "Unknown DTMF"},
  };
  for (const auto& c : cases) {
    std::array<char, 32> text;
    text.fill('#');
    OctVocSamplesDtmfToneId2Str(text.data(), c.id);
    EXPECT_STREQ(text.data(), c.name);
    // Also checked for "Unknown DTMF", the longest text in the table with 12 characters.
    EXPECT_EQ(text[cOCTVC1_TEXT_DTMF_SIZE], '#');
  }
}

struct HandleCase {
  const char* text;
  std::array<std::uint32_t, 3> want;
};

// No row expects this value from parsing, so an untouched word can be told from a parsed zero.
constexpr std::uint32_t kOld = 0x5A5A5A5Au;

// Words are hex with an optional 0x in either case, and blanks before a word are skipped but a
// blank before the hyphen ends the parse. Width is judged by value, not digit count: seventeen
// digits that amount to 1 are read, while 100000000 needs 33 bits and stops the parse. A leading
// minus is not taken as a sign, and a bare "0x" stores 0.
const HandleCase kHandleCases[] = {
    {"1a-2b-3c", {0x1A, 0x2B, 0x3C}},
    {"1A-0x2B-0X3c", {0x1A, 0x2B, 0x3C}},
    {"  ffffffff- 0-\t00000000000000001", {0xFFFFFFFFu, 0, 1}},
    {"1a-2b", {0x1A, 0x2B, kOld}},
    {"1a -2b-3c", {0x1A, kOld, kOld}},
    {"1a-2b-zz", {0x1A, 0x2B, kOld}},
    {"1-100000000-3", {0x1, kOld, kOld}},  // wider than a word: not read
    {"-1-2-3", {kOld, kOld, kOld}},
    {"", {kOld, kOld, kOld}},
    {"0x", {0, kOld, kOld}},
};

TEST(HandleText, TextToHandle) {
  for (const auto& c : kHandleCases) {
    // All three words start out old, so a parse that stops early must leave the later words as
    // they were, not clear them.
    tOCTVC1_HANDLE h = {{kOld, kOld, kOld}};
    OctVocStr2Handle(&h, c.text);
    for (std::size_t i = 0; i < 3; ++i)
      EXPECT_EQ(h.aulHandle[i], c.want[i]) << '"' << c.text << "\" word " << i;
  }
}

}  // namespace
