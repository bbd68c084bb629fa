// Report texts of the H.248 layer's management records: each case prints
// one record and expects the exact INFO texts, in order.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "mg_test_app.h"
#include "mgkit/lmg.h"

namespace {

using mgtest::LogLine;
using Lines = std::vector<std::string>;

// Each test fills a zeroed management record, passes it to one printer and checks what was logged.
// The printers log through the global callback table, which the fixture fills before a test and
// empties after it; the logged lines are then collected with mgtest::takeLog(). Reading the log
// also drains it, so the cases of a table can share one fixture without seeing each other's lines.
// The split into separate log calls is part of what is compared, as well as the wording.
const std::string kStars = "\n*********************************************\n";

class Texts : public ::testing::Test {
 protected:
  void SetUp() override {
    g_zlq_event_inf = mgtest::table();  // the printers need no running stack
    // Drops whatever was logged earlier, so that a test compares only its own lines.
    mgtest::takeLog();
  }
  void TearDown() override { g_zlq_event_inf = {}; }

  // Drains the log and returns its texts in order. A line at another level fails the test but is
  // still returned, so the comparison shows the whole output.
  static Lines infoTexts() {
    Lines out;
    for (const auto& [level, text] : mgtest::takeLog()) {
      EXPECT_EQ(level, ZLQ_LOGLEVEL_INFO) << text;
      out.push_back(text);
    }
    return out;
  }
};

MgMngmt confirm(U16 status, U16 reason) {
  MgMngmt m{};
  m.cfm = {status, reason};
  return m;
}

// Sets the length independently of the bytes copied, so a case can claim fewer or more bytes than
// the text has. No terminator is written; a printer has to go by len.
void setMid(MgMid& mid, const char* text, U16 len) {
  mid.pres = PRSNT_NODEF;
  mid.len = len;
  // Copies the whole text even when len is smaller: a printer that ran past len would then show
  // the extra bytes.
  std::memcpy(mid.val, text, std::min<std::size_t>(std::strlen(text), sizeof mid.val));
}

struct TextCase {
  const char* name;
  std::function<void()> print;
  Lines expected;
};

TEST_F(Texts, EachRecordPrintsItsTexts) {
  const TextCase cases[] = {
      {"confirm ok prints nothing",
       [] {
         auto m = confirm(0, 0);
         smmgPrntCfm(&m);
       },
       {}},
      {"confirm failed with reason 8",
       [] {
         auto m = confirm(1, 8);
         smmgPrntCfm(&m);
       },
       {"Status: failed, reason: ", "general configuration not done", "\n"}},
      {"reason without text is a number",
       [] {
         // 300 has no text of its own, so the number itself is printed in its place, still as a
         // separate log call between the prefix and the newline.
         auto m = confirm(1, 300);
         smmgPrntCfm(&m);
       },
       {"Status: failed, reason: ", "300", "\n"}},
      {"reason 14 has no text",
       [] {
         auto m = confirm(1, 14);
         smmgPrntCfm(&m);
       },
       {"Status: failed, reason: ", "14", "\n"}},
      {"layer-specific reason",
       [] {
         auto m = confirm(1, 273);
         smmgPrntCfm(&m);
       },
       {"Status: failed, reason: ", "Invalid MID ", "\n"}},
      {"deferred",
       [] {
         auto m = confirm(2, 0);
         smmgPrntCfm(&m);
       },
       {"Status: deferred processing\n"}},
      {"unknown status",
       [] {
         auto m = confirm(7, 0);
         smmgPrntCfm(&m);
       },
       {"Status: unknown\n"}},
      {"date and time",
       [] {
         // The fields are month, day, year counted from 1900, hour, minute, second and tenths: 126
         // gives 2026, and 5 and 9 are padded to 05 and 09.
         DateTime dt{12, 16, 126, 23, 5, 9, 4};
         smmgPrntDateTime(&dt);
       },
       {"23:05:09.4 12/16/2026\n"}},
      {"peer with id and MID",
       [] {
         MgPeerInfo p{};
         p.id = {PRSNT_NODEF, 42};
         setMid(p.mid, "<mgc>:2944", 10);
         smmgPrntPeerInfo(&p);
       },
       {"ID 42, MID of the Peer is: <mgc>:2944\n\n"}},
      {"MID printed to its length only",
       [] {
         MgPeerInfo p{};
         // Length 5 covers just "<mgc>". The conversion specifiers behind it must neither be
         // printed nor interpreted.
         setMid(p.mid, "<mgc>:2944%s%n", 5);
         smmgPrntPeerInfo(&p);
       },
       {"ID <unknown>, MID of the Peer is: <mgc>\n\n"}},
      {"MID whose length overstates its array",
       [] {
         MgPeerInfo p{};
         std::memset(p.mid.val, 'm', sizeof p.mid.val);  // no terminator anywhere
         p.mid.pres = PRSNT_NODEF;
         // 65535 is far beyond the array, so the output has to stop at LMG_MAX_MID_LEN characters.
         // The id is left absent, which prints as <unknown>.
         p.mid.len = 0xFFFF;
         smmgPrntPeerInfo(&p);
       },
       {"ID <unknown>, MID of the Peer is: " + std::string(LMG_MAX_MID_LEN, 'm') + "\n\n"}},
      {"server without address",
       [] {
         MgTptSrvSta s{};
         s.state = 1;
         smmgPrntSrvSta(&s);
       },
       {kStars + "************ MG Transport Server Information **************\n" +
        "server status: state 1, \ntransport address:   none \n" + kStars}},
      {"IPv4 server",
       [] {
         MgTptSrvSta s{};
         s.tptAddr.type = CM_TPTADDR_IPV4;
         // The address is printed as one decimal number, not dotted: 0x7F000001 is 2130706433.
         s.tptAddr.u.ipv4TptAddr = {2944, 0x7F000001};
         smmgPrntSrvSta(&s);
       },
       {kStars + "************ MG Transport Server Information **************\n" +
        "server status: state 0, \ntransport address:   IPv4 IP address #2130706433, port " + "2944\n" +
        kStars}},
      {"SAP status with its peers first",
       [] {
         MgSSAPSta s{};
         s.sapId = 3;
         s.state = LMG_SAP_BND_ENB;
         s.numAssocPeer = 1;
         // The peer's line is logged at once while the block is still being put together, so it
         // comes out ahead of the block whose "Peers are:" heading announces it.
         s.peerInfo[0].id = {PRSNT_NODEF, 9};
         s.numServers = 2;
         smmgPrntSsapSta(&s);
       },
       {"ID 9, \n", kStars + "************ MG SAP INFORMATION **************\nSSAP status for SAP 3\n" +
                        "state = LMG_SAP_BND_ENB, number of peers = 1\n Peers are:\nnumber of listeners 2\n" +
                        kStars}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.print();
    EXPECT_EQ(infoTexts(), c.expected);
  }
}

// Builds a peer status with valid protocol, transport, encoding and version, which tests then
// alter. The name must fit the record's array, since the copy is not bounded here.
MgPeerSta peerWithName(const char* name) {
  MgPeerSta p{};
  p.peerId = {PRSNT_NODEF, 5};
  p.name.pres = PRSNT_NODEF;
  p.name.len = static_cast<U16>(std::strlen(name));
  std::memcpy(p.name.val, name, p.name.len);
  p.numPendOgTxn = 1;
  p.numPendIcTxn = 2;
  p.rttEstimate = 100;
  p.protocol = LMG_PROTOCOL_MGCO;
  p.transportType = LMG_TPT_UDP;
  p.encodingScheme = LMG_ENC_TEXT;
  p.version = LMG_VER_PROF_MGCO_H248_1_0;
  return p;
}

TEST_F(Texts, PeerStatusBlock) {
  // The percent signs in the name must come out unchanged, which shows that the name is not taken
  // as a format.
  MgPeerSta p = peerWithName("gw%s%d.example");
  p.peerAddrTbl.count = 1;
  p.peerAddrTbl.netAddr[0].type = CM_NETADDR_IPV4;
  p.peerAddrTbl.netAddr[0].u.ipv4NetAddr = 1;
  smmgPrntPeerSta(&p);
  EXPECT_EQ(
      infoTexts(),
      Lines{kStars + "************ MG PEER INFORMATION **************\n\nID 5, \n" +
            "Domain Name: gw%s%d.example\nIP V4 address : #1\n" +
            " Num of pending outgoing transactions : 1\n" + " Num of pending incoming transactions : 2\n" +
            " Round trip estimate of time : 100\n" + "Peer Protocol Type Supported = MEGACO \n" +
            "Peer Transport Type Supported = UDP\n" + "Encoding Type Supported = TEXT\n" +
            "MGCO Version num = H.248, Ver 1.0 \n" + "\n" + kStars});
}

// Every byte after the first logs the block as built so far, giving 15 partial texts for 16 bytes,
// and the complete block follows as the sixteenth. Text k therefore ends with k + 2 bytes: two in
// texts[0], all sixteen in texts[14]. Bytes are hexadecimal, padded with a space to two places.
TEST_F(Texts, PeerStatusWithAnIpv6AddressLogsFifteenPartialBlocks) {
  MgPeerSta p = peerWithName("gw");
  p.peerAddrTbl.count = 1;
  p.peerAddrTbl.netAddr[0].type = CM_NETADDR_IPV6;
  const U8 addr[16] = {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  std::memcpy(p.peerAddrTbl.netAddr[0].u.ipv6NetAddr, addr, 16);
  smmgPrntPeerSta(&p);
  Lines texts = infoTexts();
  ASSERT_EQ(texts.size(), 16u);
  const std::string head =
      kStars + "************ MG PEER INFORMATION **************\n\nID 5, \nDomain Name: gw\n";
  EXPECT_EQ(texts[0], head + "IP V6 address : 20: 1");
  EXPECT_EQ(texts[14], head + "IP V6 address : 20: 1: d:b8: 0: 0: 0: 0: 0: 0: 0: 0: 0: 0: 0: 1");
  // rfind from position 0 tests for a prefix: the final block continues exactly where the last
  // partial one stopped.
  EXPECT_EQ(texts[15].rfind(texts[14] + "\n Num of pending outgoing", 0), 0u);
}

TEST_F(Texts, PeerStatusOddValuesAndAFullAddressTable) {
  MgPeerSta p = peerWithName("x");
  // Presence decides, not length: the name still has its byte and len 1, yet is reported as not
  // present.
  p.name.pres = 0;
  p.protocol = 9;
  p.transportType = 7;
  p.encodingScheme = 9;
  p.version = 1;
  p.peerAddrTbl.count = 200;  // more than the table holds: the table's entries only
  smmgPrntPeerSta(&p);
  Lines texts = infoTexts();
  ASSERT_EQ(texts.size(), 1u);
  const std::string& t = texts[0];
  EXPECT_NE(t.find("Domain Name <Not Present>, \n"), std::string::npos);
  std::size_t invalid = 0;
  // Counts the matches: the zeroed entries have type 0, so each table entry printed leaves one
  // such line.
  for (auto at = t.find("invalid address type[0]\n"); at != std::string::npos;
       at = t.find("invalid address type[0]\n", at + 1))
    ++invalid;
  EXPECT_EQ(invalid, static_cast<std::size_t>(LMG_MAX_NET_ADDRS));
  EXPECT_NE(t.find("Invalid protocol type value\n"), std::string::npos);
  EXPECT_NE(t.find("Invalid transport type value[7]\n"), std::string::npos);
  EXPECT_NE(t.find("Invalid Encoding type value\n"), std::string::npos);
  EXPECT_NE(t.find("Invalid Version value\n"), std::string::npos);
}

TEST_F(Texts, SapStatusPrintsAtMostTenPeers) {
  MgSSAPSta s{};
  s.state = 99;
  s.numAssocPeer = 500;
  smmgPrntSsapSta(&s);
  Lines texts = infoTexts();
  // Ten peer lines and then the block. The block still reports the count as given, 500, although
  // the peers printed are capped.
  ASSERT_EQ(texts.size(), 11u);
  EXPECT_NE(texts[10].find("state = Unknown, number of peers = 500\n"), std::string::npos);
}

struct AlarmCase {
  U16 category;
  U16 event;
  U16 cause;
  U16 field;
};

// The field depends on category, event and cause together: 4/13 gives SMMG_MEM with cause 0 but
// SMMG_UNKNOWNFIELD with cause 1, and event 289 is known in category 1 but not in 3.
TEST_F(Texts, AlarmInformationField) {
  const AlarmCase cases[] = {
      {2, 257, 2, SMMG_SAPID},        {2, 262, 2, SMMG_SAPID},        {2, 264, 2, SMMG_SAPID},
      {2, 265, 13, SMMG_PARID},       {2, 263, 2, SMMG_UNKNOWNFIELD}, {2, 257, 0, SMMG_UNKNOWNFIELD},
      {4, 12, 0, SMMG_MEM},           {4, 13, 0, SMMG_MEM},           {4, 13, 1, SMMG_UNKNOWNFIELD},
      {4, 280, 0, SMMG_SAPID},        {4, 281, 0, SMMG_SAPID},        {1, 2, 6, SMMG_NOT_APPL},
      {1, 284, 263, SMMG_SRVSTA},     {1, 288, 8, SMMG_PEERSTA},      {1, 289, 0, SMMG_PEERINFO},
      {3, 289, 0, SMMG_UNKNOWNFIELD},
  };
  for (const auto& c : cases) {
    MgUsta u{};
    u.alarm.category = c.category;
    u.alarm.event = c.event;
    u.alarm.cause = c.cause;
    EXPECT_EQ(smmgGetAlarmInfoField(&u), c.field) << c.category << "/" << c.event << "/" << c.cause;
  }
}

TEST_F(Texts, StatisticsConfirmOfAPeer) {
  MgMngmt m{};
  m.hdr.elmId.elmnt = STGCPENT;
  m.cfm = {LCM_PRIM_OK, 0};
  m.t.sts.dt = {1, 2, 100, 3, 4, 5, 6};
  MgPeerSts& p = m.t.sts.s.peerSts;
  p.peerId.id = {PRSNT_NODEF, 8};
  p.sapId = 1;
  // The counters get different values, 10 to 14, so two swapped fields would show up in the texts.
  p.numMsgTx = 10;
  p.numMsgRx = 11;
  p.numRspRx = 12;
  p.numFailRspRx = 13;
  p.numReqUnanswered = 14;
  m.hdr.transId = 0;  // a slot that waits for nothing: only the texts
  SmMiLmgStsCfm(nullptr, &m);
  EXPECT_EQ(infoTexts(),
            (Lines{"SMMG StsCfm: ", "received ", "03:04:05.6 01/02/2000\n", "ID 8, \n",
                   "Gateway statistics\n", "connected to SSAP 1\n",
                   "Number of transactions transmitted = 10\n", "Number of good messages received = 11\n",
                   "Number of good responses received = 12\n", "Number of bad responses received = 13\n",
                   "Number of refusals not kept for repeats = 14\n"}));
  // The element in the header selects which statistics are printed. Status and date stay from the
  // first confirm, so the three opening texts come again and the TSAP texts start at index 3.
  m.hdr.elmId.elmnt = STTSAP;
  m.t.sts.s.tsapSts.dnsSts = {3, 1};
  SmMiLmgStsCfm(nullptr, &m);
  Lines texts = infoTexts();
  ASSERT_EQ(texts.size(), 5u);
  EXPECT_EQ(texts[3], "TSAP statistics:\nDNS statistics:\n");
  EXPECT_EQ(texts[4], "numAQueryTx = 3, numAQueryFailed = 1\n");
}

}  // namespace
