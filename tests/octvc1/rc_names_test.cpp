// Return-code name table and octvc1_rc2string.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <thread>

#include "octvc1/octvc1_rc.h"
#include "zlq_wire/octvc1_rc_table.h"

namespace {

using octvc1::kRcRows;

// Values the module library compares against must not drift.
static_assert(cOCTVC1_MAIN_RC_FILE_OPEN == 0x0A010202u, "");
// These checks run at compile time, so a changed constant stops the build before any test runs.
static_assert(cOCTVC1_MAIN_RC_FILE_NOT_FOUND == 0x0A01020Cu, "");
static_assert(cOCTVC1_MAIN_RC_FILE_ALREADY_OPENED == 0x0A010216u, "");
static_assert(cOCTVC1_MAIN_RC_FILE_ALREADY_CLOSED == 0x0A010218u, "");
static_assert(cOCTVC1_VSPMP_VOC_RC_TERM_MAX_OPEN_REACHED == 0x0A021028u, "");
static_assert(cOCTVC1_NET_RC_RTP_SESSION_OPEN_MAX_REACHED == 0x0A040104u, "");
static_assert(cOCTVC1_VSPMP_VOC_RC_MSG_VSP_CMD_TIMEOUT_FATAL_ERROR == 0x8A020001u, "");
static_assert(cOCTVC1_VSPMP_VOC_RC_MSG_VSP_CMD_SEQUENCE_FATAL_ERROR == 0x8A020002u, "");

constexpr std::uint32_t kFatalBit = 0x80000000u;

// Bits 16 to 23 select the group and the top byte is dropped: 0x0A010202 gives 0x01, MAIN, and the
// fatal 0x8A020001 gives 0x02, VSPMP_VOC.
std::uint32_t group_of(std::uint32_t value) { return (value >> 16) & 0xFFu; }

// Read with at(), which throws for a group that has no entry, so a row from an unlisted group
// fails the test instead of being counted under an empty name.
const std::map<std::uint32_t, std::string> kGroupWords = {
    {0x00, "GENERIC"}, {0x01, "MAIN"},      {0x02, "VSPMP_VOC"}, {0x03, "CPP"},
    {0x04, "NET"},     {0x05, "VSPMP_VID"}, {0x0A, "PKT_API"},
};

TEST(RcTable, RowCountsPerGroup) {
  std::map<std::string, int> counts;
  int fatal = 0;
  for (const auto& row : kRcRows) {
    // Zero must be tested before the group lookup, since its group bits are 0x00 and it would be
    // counted as GENERIC.
    if (row.value == 0) {
      counts["OK"]++;
    } else if (row.value & kFatalBit) {
      ++fatal;
    } else {
      counts[kGroupWords.at(group_of(row.value))]++;
    }
  }
  const std::map<std::string, int> expected = {
      {"OK", 1},   {"GENERIC", 34}, {"MAIN", 72},      {"VSPMP_VOC", 243},
      {"CPP", 66}, {"NET", 134},    {"VSPMP_VID", 87}, {"PKT_API", 16},
  };
  // Fatal rows are counted apart, so the 243 for VSPMP_VOC leaves them out. The eight counts add
  // up to 653, and the two fatal rows bring the total to 655.
  EXPECT_EQ(counts, expected);
  EXPECT_EQ(fatal, 2);
  EXPECT_EQ(kRcRows.size(), 655u);
}

TEST(RcTable, SortedUniqueAndNamedAfterTheirGroup) {
  std::set<std::string> names;
  for (std::size_t i = 0; i < kRcRows.size(); ++i) {
    const auto& row = kRcRows[i];
    if (i > 0) {
      // Strictly less, so this proves the order and rules out duplicate values at once. Values
      // compare unsigned, which puts the fatal rows, with bit 31 set, at the end.
      EXPECT_LT(kRcRows[i - 1].value, row.value) << row.name;
    }
    EXPECT_TRUE(names.insert(row.name).second) << "twice: " << row.name;
    if (row.value == 0) {
      EXPECT_STREQ(row.name, "cOCTVC1_RC_OK");
      continue;
    }
    // The mask ignores bit 31, so rows starting with 0x0A and with 0x8A both pass.
    EXPECT_EQ(row.value & 0x7F000000u, 0x0A000000u) << row.name;
    const std::string begin = "cOCTVC1_" + kGroupWords.at(group_of(row.value)) + "_RC_";
    // rfind with position 0 can match only at the start of the name, which makes it a prefix test.
    EXPECT_EQ(std::string(row.name).rfind(begin, 0), 0u) << row.name;
  }
}

TEST(RcTable, EveryRowFindsItself) {
  for (const auto& row : kRcRows) {
    EXPECT_STREQ(octvc1_rc2string(row.value), row.name);
  }
}

struct Lookup {
  std::uint32_t rc;
  const char* text;
};

// A code without a row comes back as 0x and eight upper-case hex digits, zero-padded. 0x8A0A0003
// is the timeout code with bit 31 added; it gets no name, so the lookup must not strip that bit.
const Lookup kLookups[] = {
    {0x00000000u, "cOCTVC1_RC_OK"},
    {0x0A000001u, "cOCTVC1_GENERIC_RC_NO_MORE_FREE_SESSION"},
    {0x0A000413u, "cOCTVC1_GENERIC_RC_OCTSYS_DUMP_GET"},
    {0x0A010202u, "cOCTVC1_MAIN_RC_FILE_OPEN"},
    {0x0A010208u, "cOCTVC1_MAIN_RC_FILE_SEEK_UNKOWN_ORIGIN"},
    {0x0A026010u, "cOCTVC1_VSPMP_VOC_RC_MC_RX_JITTER_MODE"},
    {0x0A02603Fu, "cOCTVC1_VSPMP_VOC_RC_MC_TX_G726_FORMAT"},
    {0x0A030E07u, "cOCTVC1_CPP_RC_NO_MORE_ROUTING_ENTRIES"},
    {0x0A04052Au, "cOCTVC1_NET_RC_ETH_LINK_IPV4_ARP_REQUEST_DUPLPICATE_ADDR_CNT_INVALID"},
    {0x0A051000u, "cOCTVC1_VSPMP_VID_RC_LAST"},
    {0x0A0A0003u, "cOCTVC1_PKT_API_RC_TIMEOUT"},
    {0x0A0A0203u, "cOCTVC1_PKT_API_RC_CNCT_ALREADY_OPEN"},
    {0x8A020001u, "cOCTVC1_VSPMP_VOC_RC_MSG_VSP_CMD_TIMEOUT_FATAL_ERROR"},
    {0x8A020002u, "cOCTVC1_VSPMP_VOC_RC_MSG_VSP_CMD_SEQUENCE_FATAL_ERROR"},
    // No row: gaps, run ends, unknown groups, fatal values without bit 31.
    {0x0A0A0006u, "0x0A0A0006"},
    {0x0A02600Fu, "0x0A02600F"},
    {0x0A026040u, "0x0A026040"},
    {0x0A060001u, "0x0A060001"},
    {0x0A020001u, "0x0A020001"},
    {0x0A020002u, "0x0A020002"},
    {0x8A0A0003u, "0x8A0A0003"},
    {0x00000001u, "0x00000001"},
    {0xFFFFFFFFu, "0xFFFFFFFF"},
};

TEST(RcLookup, SampleCodes) {
  for (const auto& c : kLookups) {
    EXPECT_STREQ(octvc1_rc2string(c.rc), c.text) << std::hex << c.rc;
  }
}

TEST(RcLookup, LogLineShowsNumberAndName) {
  char line[96];
  const std::uint32_t rc = 0x0A0A0006u;
  std::snprintf(line, sizeof line, "rc = 0x%08x (%s)", rc, octvc1_rc2string(rc));
  // The number is printed by the format in lower case and the fallback text is in upper case, so
  // the expected line shows which part came from where.
  EXPECT_STREQ(line, "rc = 0x0a0a0006 (0x0A0A0006)");
}

TEST(RcLookup, UnknownCodeTextIsPerThread) {
  const char* texts[2] = {};
  bool ok[2] = {true, true};
  // Each worker writes only its own elements of ok and texts, and the main thread reads them after
  // the joins, so no lock is needed.
  auto worker = [&](int i, std::uint32_t rc, const char* want) {
    for (int n = 0; n < 20000; ++n) {
      const char* got = octvc1_rc2string(rc);
      // Compared right after each call, so a buffer shared by the threads would be likely to show
      // the other thread's code within the 20000 rounds.
      if (std::string(got) != want) ok[i] = false;
      texts[i] = got;
    }
  };
  std::thread a(worker, 0, 0x0A060001u, "0x0A060001");
  std::thread b(worker, 1, 0x0A0A0006u, "0x0A0A0006");
  a.join();
  b.join();
  EXPECT_TRUE(ok[0]);
  EXPECT_TRUE(ok[1]);
  // Only the addresses are compared. The threads have ended by now, so the text behind the
  // pointers must not be read.
  EXPECT_NE(texts[0], texts[1]);
}

}  // namespace
