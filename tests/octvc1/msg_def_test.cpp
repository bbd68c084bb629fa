// OCTVC1 message registry: sizes and ids, default images, network-order
// conversion (round trip for every structure, byte-exact for a few).
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "octvc1/octvc1_msg.hpp"

namespace {

// Walks the registry by index and stops at the first null, so a hole in the table would cut the
// list short. The pointers are the registry's own entries, which lets the tests compare them by
// address with what a lookup returns.
std::vector<const tOCTVC1_MSG_INFO*> AllCmds() {
  std::vector<const tOCTVC1_MSG_INFO*> all;
  for (tOCT_UINT32 i = 0; const auto* info = OctVc1MsgInfoAt(i); ++i) all.push_back(info);
  return all;
}

// Copies the raw object bytes into a std::array, because the array has an operator== that gtest
// can use on a whole message, byte arrays and opaque fields included.
template <class T>
std::array<unsigned char, sizeof(T)> Bytes(const T& msg) {
  std::array<unsigned char, sizeof(T)> b;
  std::memcpy(b.data(), &msg, sizeof msg);
  return b;
}

// Shifts the value apart from the top byte down, so the result is the same on any host. Be32(1076)
// gives 00 00 04 34, as 1076 is 0x434.
std::array<unsigned char, 4> Be32(std::uint32_t v) {
  return {static_cast<unsigned char>(v >> 24), static_cast<unsigned char>(v >> 16),
          static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
}

// Reads four bytes as they lie in memory, with no conversion, for comparison with Be32. The offset
// is in bytes and is not checked, so off + 4 must stay within the message.
template <class T>
std::array<unsigned char, 4> WordAt(const T& msg, std::size_t off) {
  std::array<unsigned char, 4> w;
  std::memcpy(w.data(), reinterpret_cast<const unsigned char*>(&msg) + off, 4);
  return w;
}

TEST(MsgRegistry, EveryListedMessageIsRegisteredOnceWithinThePacketLimits) {
  std::size_t listed = 0;
// Expands to one increment for each entry of the command list, which gives a count that does not
// come from the registry's own table.
#define COUNT(N) ++listed;
  OCTVC1_CMD_LIST(COUNT)
#undef COUNT
  const auto all = AllCmds();
  ASSERT_EQ(all.size(), listed);

  std::set<tOCT_UINT32> ids;
  tOCT_UINT32 largest = 0;
  for (const auto* info : all) {
    SCOPED_TRACE(info->pszName);
    // insert() reports false in .second when the id is already in the set, so two messages sharing
    // an id fail here.
    EXPECT_TRUE(ids.insert(info->ulCmdId).second);
    EXPECT_EQ(info->ulCmdId & ~cOCTVC1_MSG_ID_MASK, 0u) << "type and R bits must be clear";
    // The addresses are compared: the lookup has to return this very entry, not another one with
    // the same contents.
    EXPECT_EQ(OctVc1MsgInfoFind(info->ulCmdId), info);
    // A lookup may be given the whole type, R and id word of a header. With the R bit and a type
    // of 1 added, it must still find the same entry.
    EXPECT_EQ(OctVc1MsgInfoFind(info->ulCmdId | cOCTVC1_MSG_R_BIT | (1u << cOCTVC1_MSG_TYPE_SHIFT)), info);
    // Both directions obey the same limits: room for at least the header, no more than the bridged
    // maximum, and a whole number of 32-bit words.
    for (tOCT_UINT32 size : {info->ulCmdSize, info->ulRspSize}) {
      EXPECT_GE(size, sizeof(tOCTVC1_MSG_HEADER));
      EXPECT_LE(size, cOCTVC1_MAX_MSG_SIZE_BRIDGED);
      EXPECT_EQ(size % 4, 0u);
    }
    // Only command sizes enter the maximum, so a larger response would not change the 1076
    // expected below.
    largest = std::max(largest, info->ulCmdSize);
  }
  EXPECT_EQ(largest, 1076u);
  EXPECT_EQ(OctVc1MsgInfoFind(cOCTVC1_NET_MSG_RTP_SESSION_ACTIVATE_MEMBER_CID)->ulCmdSize, 1076u);
  // The id 0x00110099 has no entry in the registry. The tests further down use it again as their
  // unknown id.
  EXPECT_EQ(OctVc1MsgInfoFind(0x00110099u), nullptr);
  // The index just past the last entry must give null, since that is what ends the loop in
  // AllCmds.
  EXPECT_EQ(OctVc1MsgInfoAt(static_cast<tOCT_UINT32>(listed)), nullptr);

  // This has to be an ASSERT, because the next line dereferences the result.
  ASSERT_NE(OctVc1EvtInfoFind(cOCTVC1_MAIN_MSG_PROCESS_CPU_USAGE_REPORT_EID), nullptr);
  EXPECT_EQ(OctVc1EvtInfoFind(cOCTVC1_MAIN_MSG_PROCESS_CPU_USAGE_REPORT_EID)->ulEvtSize, 24u);
  EXPECT_EQ(OctVc1EvtInfoAt(1), nullptr);
}

TEST(MsgLayout, SizesAndOffsetsFixedOnTheWire) {
  EXPECT_EQ(sizeof(tOCTVC1_MAIN_MSG_OCT1010_INFO_RSP), 688u);
  // The header is six 32-bit words, 24 bytes, so the first field of the body starts at 24.
  EXPECT_EQ(offsetof(tOCTVC1_MAIN_MSG_OCT1010_INFO_RSP, ulOCT1010VersionId), 24u);
  EXPECT_EQ(offsetof(tOCTVC1_MAIN_MSG_OCT1010_INFO_RSP, szOCT1010Version), 28u);
  EXPECT_EQ(offsetof(tOCTVC1_MAIN_MSG_OCT1010_INFO_RSP, ulSerialNumber), 52u);
  EXPECT_EQ(offsetof(tOCTVC1_MAIN_MSG_OCT1010_INFO_RSP, aOCT1010MacAddress), 60u);
  EXPECT_EQ(offsetof(tOCTVC1_MAIN_MSG_OCT1010_INFO_RSP, ulOCT1010IDVersionId), 124u);
  EXPECT_EQ(offsetof(tOCTVC1_MAIN_MSG_OCT1010_INFO_RSP, ulTdmNumStream), 152u);
  EXPECT_EQ(offsetof(tOCTVC1_MAIN_MSG_OCT1010_INFO_RSP, aMacAddress), 160u);
  // The user info runs from 176 to the end of the structure: 688 - 176 = 512 bytes, or 128 words,
  // the last of them being aulUserInfo[127].
  EXPECT_EQ(offsetof(tOCTVC1_MAIN_MSG_OCT1010_INFO_RSP, aulUserInfo), 176u);
  EXPECT_EQ(sizeof(tOCTVC1_MAIN_MSG_LICENSING_INFO_RSP), 108u);
  EXPECT_EQ(sizeof(tOCTVC1_MAIN_MSG_LOG_READ_ENTRY_RSP), 348u);
  EXPECT_EQ(sizeof(tOCTVC1_MAIN_MSG_FILE_OPEN_RSP), 28u);
  // 428 is 24 for the header, 4 for the byte count and 400 of data, the same 400 that a read
  // command asks for by default.
  EXPECT_EQ(sizeof(tOCTVC1_MAIN_MSG_FILE_READ_RSP), 428u);
  EXPECT_EQ(sizeof(tOCTVC1_MAIN_MSG_FILE_WRITE_RSP), 28u);
  EXPECT_EQ(sizeof(tOCTVC1_MAIN_MSG_FILE_CLOSE_RSP), 24u);
  EXPECT_EQ(sizeof(tOCTVC1_MAIN_MSG_FILE_DELETE_RSP), 152u);
  EXPECT_EQ(sizeof(tOCTVC1_NET_MSG_RTP_SESSION_ACTIVATE_MEMBER_CMD), 1076u);
  EXPECT_EQ(sizeof(tOCTVC1_MAIN_MSG_PROCESS_CPU_USAGE_REPORT_EVT), 24u);
}

// Ties an id to the name its registry entry must carry; the name also labels a failed lookup.
struct IdCase {
  tOCT_UINT32 id;
  const char* name;
};

TEST(DefaultImage, HeaderOfEveryCommand) {
  // Ids that the module firmware fixes, flag bits included.
  const IdCase fixed[] = {
      {0x0011001Du, "MAIN_MSG_OCT1010_INFO"},
      {0x0011401Cu, "MAIN_MSG_OCT1010_RESET"},
      {0x0011800Fu, "MAIN_MSG_FILE_OPEN"},
      {0x00118010u, "MAIN_MSG_FILE_CLOSE"},
      {0x00118012u, "MAIN_MSG_FILE_WRITE"},
      {0x00110013u, "MAIN_MSG_FILE_READ"},
      {0x00118111u, "MAIN_MSG_FILE_DELETE"},
      {0x00118019u, "MAIN_MSG_LOG_ERASE"},
      {0x00118023u, "MAIN_MSG_MODULE_CLEANUP_API_RESOURCE"},
      {0x0011001Bu, "MAIN_MSG_MODULE_GET_VERSION"},
      {0x0011001Au, "MAIN_MSG_LICENSING_INFO"},
      {0x00110021u, "MAIN_MSG_REGISTER_READ"},
      {0x0011002Bu, "MAIN_MSG_MODULE_STATS_SCHEDULER"},
      {0x00110031u, "MAIN_MSG_PROCESS_MONITOR_CPU_USAGE"},
      {0x0011002Eu, "MAIN_MSG_MODULE_MODIFY_EVT"},
      {0x00110018u, "MAIN_MSG_LOG_READ_ENTRY"},
      {0x00120028u, "VSPMP_VOC_MSG_TERM_OPEN"},
      {0x00140000u, "NET_MSG_RTP_SESSION_OPEN"},
      {0x00140030u, "NET_MSG_ETH_LINK_OPEN"},
      {0x00140031u, "NET_MSG_ETH_LINK_CLOSE"},
  };
  // The ids above are written out as numbers rather than taken from the header's constants, so a
  // constant changed by mistake fails here. The ASSERT keeps a missing entry from being
  // dereferenced.
  for (const auto& c : fixed) {
    const auto* info = OctVc1MsgInfoFind(c.id);
    ASSERT_NE(info, nullptr) << c.name;
    EXPECT_STREQ(info->pszName, c.name);
  }

  for (const auto* info : AllCmds()) {
    SCOPED_TRACE(info->pszName);
    // Eight spare bytes follow the command, and everything starts as 0xA5. A write past the end
    // then shows up, and so does a header field that the image leaves unset instead of zero.
    std::vector<unsigned char> buf(info->ulCmdSize + 8, 0xA5);
    ASSERT_EQ(OctVc1MsgDefaultImage(info->ulCmdId, buf.data(), info->ulCmdSize), 0);
    tOCTVC1_MSG_HEADER hdr;
    // The header is copied out of the byte buffer and compared without any swap: a default image
    // is in host order.
    std::memcpy(&hdr, buf.data(), sizeof hdr);
    EXPECT_EQ(hdr.ulLength, info->ulCmdSize);
    EXPECT_EQ(hdr.ul_Type_R_CmdId, info->ulCmdId);
    EXPECT_EQ(hdr.ulTransactionId, 0u);
    EXPECT_EQ(hdr.ulSessionId, 0u);
    EXPECT_EQ(hdr.ulReturnCode, 0u);
    EXPECT_EQ(hdr.ulUserInfo, 0u);
    EXPECT_EQ(buf[info->ulCmdSize], 0xA5) << "wrote past the command";
    // One byte less than the command needs must be refused, so the size limit is exact.
    EXPECT_EQ(OctVc1MsgDefaultImage(info->ulCmdId, buf.data(), info->ulCmdSize - 1),
              cOCTVC1_MSG_DEF_RC_TOO_SMALL);
  }
  tOCTVC1_MSG_HEADER hdr;
  // The buffer holds a whole header, but the unknown id is what must be reported.
  EXPECT_EQ(OctVc1MsgDefaultImage(0x00110099u, &hdr, sizeof hdr), cOCTVC1_MSG_DEF_RC_UNKNOWN_ID);
}

TEST(DefaultImage, BodyDefaultsTheSendersRelyOn) {
  const auto cleanup = octvc1::DefaultImage<tOCTVC1_MAIN_MSG_MODULE_CLEANUP_API_RESOURCE_CMD>();
  EXPECT_EQ(cleanup.ulCppRxIpPortFlag, 1u);
  EXPECT_EQ(cleanup.ulVspMpVideoMixerFlag, 1u);
  // Pins the body at 17 words, 68 bytes, so adding or removing a word of this command fails here.
  EXPECT_EQ(sizeof cleanup - sizeof cleanup.Header, 17u * 4);

  const auto link = octvc1::DefaultImage<tOCTVC1_NET_MSG_ETH_LINK_OPEN_CMD>();
  EXPECT_EQ(link.ulEthPort, 0u);
  EXPECT_EQ(link.ulMacAddrResolutionEnableFlag, 1u);
  EXPECT_EQ(link.ulIcmpRedirectEnableFlag, 1u);
  EXPECT_EQ(link.IPv4.ulEnableFlag, 1u);
  EXPECT_EQ(link.IPv4.ulARPRefreshTimeMs, 5000u);
  EXPECT_EQ(link.IPv4.ulARPReplyTimeMs, 500u);
  EXPECT_EQ(link.IPv4.ulARPUnusedTimeMs, 60000u);
  EXPECT_EQ(link.IPv4.ulARPReqCreateCnt, 3u);
  EXPECT_EQ(link.IPv4.ulARPReqRefreshCnt, 3u);
  // IPv6 is off by default, yet its timers and counts below are still filled in, so a sender that
  // turns it on has usable values without setting each one.
  EXPECT_EQ(link.IPv6.ulEnableFlag, 0u);
  EXPECT_EQ(link.IPv6.ulAddrAutoconfigMode, 2u);
  EXPECT_EQ(link.IPv6.ulNDPBaseReachableTimeMs, 30000u);
  EXPECT_EQ(link.IPv6.ulNDPRetransTimeMs, 1000u);
  EXPECT_EQ(link.IPv6.ulNDPUnusedTimeMs, 60000u);
  EXPECT_EQ(link.IPv6.ulNDPSolicitCreateCnt, 3u);
  EXPECT_EQ(link.IPv6.ulNDPSolicitDupAddrCnt, 1u);
  EXPECT_EQ(link.IPv6.ulNDPSolicitProbeCnt, 3u);
  EXPECT_EQ(link.Eth802_1PQ.ulEnableFlag, 0u);
  // Handles default to all ones in their first word, not to zero, so a command built from a
  // zero-filled structure is not the same as a default image.
  EXPECT_EQ(link.hEventDestObj.aulHandle[0], 0xFFFFFFFFu);
  EXPECT_EQ(link.ulEventDestObjFifoId, 0xFFFFFFFFu);

  EXPECT_EQ(octvc1::DefaultImage<tOCTVC1_NET_MSG_ETH_LINK_CLOSE_CMD>().hEthLink.aulHandle[0], 0xFFFFFFFFu);
  const auto evt = octvc1::DefaultImage<tOCTVC1_MAIN_MSG_MODULE_MODIFY_EVT_CMD>();
  EXPECT_EQ(evt.ulEventMask, 0u);
  EXPECT_EQ(evt.hEventDestObj.aulHandle[0], 0xFFFFFFFFu);
  EXPECT_EQ(evt.hEventDestObj.aulHandle[1], 0u);
  EXPECT_EQ(octvc1::DefaultImage<tOCTVC1_MAIN_MSG_MODULE_STATS_SCHEDULER_CMD>().hVspMgrProcess, 1u);
  const auto cpu = octvc1::DefaultImage<tOCTVC1_MAIN_MSG_PROCESS_MONITOR_CPU_USAGE_CMD>();
  EXPECT_EQ(cpu.hProcess, 1u);
  EXPECT_EQ(cpu.ulAlarmThresholdHighPercent, 0u);
  EXPECT_EQ(octvc1::DefaultImage<tOCTVC1_MAIN_MSG_LOG_READ_ENTRY_CMD>().ulGetNewestFlag, 1u);
  EXPECT_EQ(octvc1::DefaultImage<tOCTVC1_MAIN_MSG_FILE_OPEN_CMD>().ulAccessMode, 1u);
  const auto rd = octvc1::DefaultImage<tOCTVC1_MAIN_MSG_FILE_READ_CMD>();
  EXPECT_EQ(rd.hFile, 0xFFFFFFFFu);
  EXPECT_EQ(rd.ulMaxNumBytesToRead, 400u);
  const auto wr = octvc1::DefaultImage<tOCTVC1_MAIN_MSG_FILE_WRITE_CMD>();
  EXPECT_EQ(wr.hFile, 0xFFFFFFFFu);
  // The default count is 1, not 0, so a sender has to set it together with the data. The
  // header-driven test below finds this 1 on the wire.
  EXPECT_EQ(wr.ulNumBytesToWrite, 1u);
  EXPECT_EQ(octvc1::DefaultImage<tOCTVC1_MAIN_MSG_FILE_CLOSE_CMD>().hFile, 0xFFFFFFFFu);
  const auto lic = octvc1::DefaultImage<tOCTVC1_MAIN_MSG_LICENSING_INFO_CMD>();
  EXPECT_EQ(lic.ObjectGet.ulGetMode, 2u);
  EXPECT_EQ(lic.ObjectGet.szFeatureName[0], '\0');
}

// Swapping twice restores every command and response, whatever its bytes.
TEST(MsgSwap, RoundTripOfEveryStructure) {
  // The fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 rng(7);
  for (const auto* info : AllCmds()) {
    for (tOCT_BOOL32 rsp : {0u, 1u}) {
      SCOPED_TRACE(std::string(info->pszName) + (rsp ? "_RSP" : "_CMD"));
      const tOCT_UINT32 size = rsp ? info->ulRspSize : info->ulCmdSize;
      std::vector<unsigned char> original(size);
      for (auto& b : original) b = static_cast<unsigned char>(rng());
      auto msg = original;
      // The id and the direction come from the arguments, so it does not matter that the header
      // holds random bytes too.
      ASSERT_EQ(OctVc1MsgSwap(info->ulCmdId, rsp, msg.data(), size), 0);
      // Without this check a swap that did nothing would pass the round trip.
      EXPECT_NE(msg, original);
      EXPECT_EQ(std::memcmp(msg.data() + 20, original.data() + 20, 4), 0) << "ulUserInfo stays in host order";
      ASSERT_EQ(OctVc1MsgSwap(info->ulCmdId, rsp, msg.data(), size), 0);
      EXPECT_EQ(msg, original);
    }
  }
}

TEST(MsgSwap, ActivateMemberOnTheWire) {
  auto cmd = octvc1::DefaultImage<tOCTVC1_NET_MSG_RTP_SESSION_ACTIVATE_MEMBER_CMD>();
  // The user word gets a value whose bytes all differ, so a swap of it could not go unnoticed.
  cmd.Header.ulUserInfo = 0x11223344u;
  cmd.hRtpSession.aulHandle[0] = 0x01020304u;
  cmd.ulLocalUdpPortRtp = 0x1234u;
  std::memcpy(cmd.achLocalCname, "abcd", 4);
  cmd.RemoteUdpAddressRtp.IpAddress.aulIpAddress[0] = 0x0A010203u;
  cmd.RemoteUdpAddressRtp.ulUdpPort = 5004;
  cmd.ulNumProfEntry = 1;
  cmd.aRtpProfEntry[0].ulRtpPayloadType = 96;
  // The conversion works in place, so the host-order copy has to be taken first for the comparison
  // at the end.
  const auto host = cmd;

  octvc1::HostToNet(cmd);
  EXPECT_EQ(WordAt(cmd, 0), Be32(1076));
  // Offset 8 is the third header word. The type and R bits of a default command are clear, so the
  // word equals the bare id.
  EXPECT_EQ(WordAt(cmd, 8), Be32(cOCTVC1_NET_MSG_RTP_SESSION_ACTIVATE_MEMBER_CID));
  EXPECT_EQ(cmd.Header.ulUserInfo, 0x11223344u);
  EXPECT_EQ(WordAt(cmd, offsetof(tOCTVC1_NET_MSG_RTP_SESSION_ACTIVATE_MEMBER_CMD, hRtpSession)),
            Be32(0x01020304u));
  EXPECT_EQ(WordAt(cmd, offsetof(tOCTVC1_NET_MSG_RTP_SESSION_ACTIVATE_MEMBER_CMD, ulLocalUdpPortRtp)),
            Be32(0x1234u));
  EXPECT_EQ(std::memcmp(cmd.achLocalCname, "abcd", 4), 0);
  EXPECT_EQ(WordAt(cmd, offsetof(tOCTVC1_NET_MSG_RTP_SESSION_ACTIVATE_MEMBER_CMD,
                                 RemoteUdpAddressRtp.IpAddress.aulIpAddress)),
            Be32(0x0A010203u));
  // The offset is that of the array itself, so this also shows that the payload type is the first
  // word of an entry.
  EXPECT_EQ(WordAt(cmd, offsetof(tOCTVC1_NET_MSG_RTP_SESSION_ACTIVATE_MEMBER_CMD, aRtpProfEntry)), Be32(96));

  octvc1::NetToHost(cmd);
  EXPECT_EQ(Bytes(cmd), Bytes(host));
}

TEST(MsgSwap, ByteArraysAndSixteenBitWordsInResponses) {
  tOCTVC1_NET_MSG_ETH_LINK_OPEN_RSP link{};
  // Two 16-bit values tell the right swap from a 32-bit one: swapped singly they give 12 34 AB CD,
  // while on a little-endian host a swap of the whole word would give AB CD 12 34.
  link.InterfaceId.ausId[0] = 0x1234;
  link.InterfaceId.ausId[1] = 0xABCD;
  octvc1::HostToNet(link);
  const auto* id = reinterpret_cast<const unsigned char*>(&link.InterfaceId);
  EXPECT_EQ(id[0], 0x12);
  EXPECT_EQ(id[1], 0x34);
  EXPECT_EQ(id[2], 0xAB);
  EXPECT_EQ(id[3], 0xCD);

  tOCTVC1_MAIN_MSG_OCT1010_INFO_RSP info{};
  info.ulSerialNumber = 42;
  const unsigned char mac[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
  std::memcpy(info.aMacAddress[1].abyMacAddress, mac, 6);
  // Copies the nine characters without a terminator; the zero-initialised structure supplies it
  // for the EXPECT_STREQ below.
  std::memcpy(info.szOCT1010Version, "OCT1010-X", 9);
  info.aulUserInfo[127] = 0x01020304u;
  octvc1::HostToNet(info);
  // 52 is the offset of ulSerialNumber, as pinned in the layout test.
  EXPECT_EQ(WordAt(info, 52), Be32(42));
  EXPECT_EQ(std::memcmp(info.aMacAddress[1].abyMacAddress, mac, 6), 0);
  EXPECT_STREQ(info.szOCT1010Version, "OCT1010-X");
  EXPECT_EQ(info.aulUserInfo[127], 0x01020304u) << "user info is opaque";

  tOCTVC1_MAIN_MSG_LOG_READ_ENTRY_RSP log{};
  for (tOCT_UINT32 i = 0; i < cOCTVC1_MAIN_LOG_READ_MAX_ENTRY; ++i) {
    // Each entry gets its own number, so a swap that stopped after the first entry or used a wrong
    // stride would be seen in the loop below.
    log.aLogEntry[i].ulLogSeqNumber = i + 1;
    std::memcpy(log.aLogEntry[i].achLogMsg, "text", 5);
  }
  octvc1::HostToNet(log);
  for (tOCT_UINT32 i = 0; i < cOCTVC1_MAIN_LOG_READ_MAX_ENTRY; ++i) {
    EXPECT_EQ(
        WordAt(log, offsetof(tOCTVC1_MAIN_MSG_LOG_READ_ENTRY_RSP, aLogEntry) + i * sizeof log.aLogEntry[0]),
        Be32(i + 1));
    EXPECT_STREQ(log.aLogEntry[i].achLogMsg, "text");
  }
}

TEST(MsgSwap, HeaderDrivenConversionPicksCommandOrResponse) {
  // A FILE_READ response as received: header and count big-endian, data raw.
  tOCTVC1_MAIN_MSG_FILE_READ_RSP rsp{};
  rsp.Header.ulLength = sizeof rsp;
  rsp.Header.ul_Type_R_CmdId =
      (cOCTVC1_MSG_TYPE_RESPONSE << cOCTVC1_MSG_TYPE_SHIFT) | cOCTVC1_MAIN_MSG_FILE_READ_CID;
  rsp.ulNumBytesRead = 3;
  std::memcpy(rsp.abyData, "\x01\x02\x03\x04", 4);
  auto wire = rsp;
  octvc1::HostToNet(wire);
  // The caller passes no direction. The type bits are still big-endian at this point, so the
  // function has to read them from the wire form to choose the response layout.
  ASSERT_EQ(OctVc1MsgNetToHost(&wire, sizeof wire), 0);
  EXPECT_EQ(Bytes(wire), Bytes(rsp));

  // The same bytes read as a command would swap the data too: the type bits
  // decide, not the caller.
  auto cmd = octvc1::DefaultImage<tOCTVC1_MAIN_MSG_FILE_WRITE_CMD>();
  std::memcpy(cmd.abyData, "\x01\x02\x03\x04", 4);
  // The header is still in host order here and its type bits are zero, which selects the command
  // layout.
  ASSERT_EQ(OctVc1MsgHostToNet(&cmd, sizeof cmd), 0);
  EXPECT_EQ(std::memcmp(cmd.abyData, "\x01\x02\x03\x04", 4), 0);
  // Words 6 and 7 directly follow the six header words: the file handle, all ones by default, and
  // the byte count.
  EXPECT_EQ(WordAt(cmd, 4 * 6), Be32(0xFFFFFFFFu));
  EXPECT_EQ(WordAt(cmd, 4 * 7), Be32(1));
}

TEST(MsgSwap, ShortUnknownAndBadInput) {
  // An error response carries only its header; the buffer bounds the swap.
  std::vector<unsigned char> buf(sizeof(tOCTVC1_MSG_HEADER));
  tOCTVC1_MSG_HEADER hdr{};
  hdr.ulLength = 24;
  hdr.ul_Type_R_CmdId =
      (cOCTVC1_MSG_TYPE_RESPONSE << cOCTVC1_MSG_TYPE_SHIFT) | cOCTVC1_MAIN_MSG_OCT1010_INFO_CID;
  hdr.ulReturnCode = 0x0A01020Cu;
  std::memcpy(buf.data(), &hdr, sizeof hdr);
  // The full response is 688 bytes but the buffer has 24. The call must succeed, converting the
  // header and touching nothing beyond it.
  ASSERT_EQ(OctVc1MsgHostToNet(buf.data(), static_cast<tOCT_UINT32>(buf.size())), 0);
  EXPECT_EQ(std::memcmp(buf.data() + 16, Be32(0x0A01020Cu).data(), 4), 0);

  // Unknown id: the header is converted, the body left alone.
  struct {
    tOCTVC1_MSG_HEADER Header;
    tOCT_UINT32 ulBody;
  } unknown{{8, 0, 0x00110099u, 0, 0, 0}, 0x01020304u};
  // The header claims a length of 8 while the buffer has 28 bytes; the result is still the unknown
  // id, not a size error.
  EXPECT_EQ(OctVc1MsgHostToNet(&unknown, sizeof unknown), cOCTVC1_MSG_DEF_RC_UNKNOWN_ID);
  EXPECT_EQ(WordAt(unknown, 8), Be32(0x00110099u));
  EXPECT_EQ(unknown.ulBody, 0x01020304u);

  EXPECT_EQ(OctVc1MsgHostToNet(nullptr, 100), cOCTVC1_MSG_DEF_RC_TOO_SMALL);
  // 23 is one byte short of a header.
  EXPECT_EQ(OctVc1MsgNetToHost(buf.data(), 23), cOCTVC1_MSG_DEF_RC_TOO_SMALL);
  EXPECT_EQ(OctVc1MsgSwap(0x00110099u, 0, buf.data(), 24), cOCTVC1_MSG_DEF_RC_UNKNOWN_ID);
}

TEST(EvtSwap, CpuUsageReportFromTheWire) {
  // Six big-endian words: length 24, event id 0x00210002, a zero, then process 1, image type 3 and
  // 91 percent. The first three form the event header, 12 bytes, shorter than a message header.
  const unsigned char wire[24] = {0, 0, 0, 24, 0x00, 0x21, 0x00, 0x02, 0, 0, 0, 0,
                                  0, 0, 0, 1,  0,    0,    0,    3,    0, 0, 0, 91};
  tOCTVC1_MAIN_MSG_PROCESS_CPU_USAGE_REPORT_EVT evt;
  std::memcpy(&evt, wire, sizeof evt);
  ASSERT_EQ(OctVc1EvtNetToHost(&evt, sizeof evt), 0);
  EXPECT_EQ(evt.Header.ulLength, 24u);
  EXPECT_EQ(evt.Header.ulEventId, cOCTVC1_MAIN_MSG_PROCESS_CPU_USAGE_REPORT_EID);
  EXPECT_EQ(evt.hProcess, 1u);
  EXPECT_EQ(evt.ulProcessImageType, 3u);
  EXPECT_EQ(evt.ulProcessCpuUsagePercent, 91u);
  ASSERT_EQ(OctVc1EvtHostToNet(&evt, sizeof evt), 0);
  // Comparing with the original bytes also covers the third header word, which has no check of its
  // own above.
  EXPECT_EQ(std::memcmp(&evt, wire, sizeof wire), 0);
  // 11 is one byte less than the event header.
  EXPECT_EQ(OctVc1EvtNetToHost(&evt, 11), cOCTVC1_MSG_DEF_RC_TOO_SMALL);
}

}  // namespace
