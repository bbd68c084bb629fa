// The module link (instance, connection and session as one) against the
// emulated modules of a private test network, and its console questions.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "module_frames.h"
#include "octvc1/octvc1_pkt_api_link.h"
#include "pkt_api_console.h"
#include "testsupport/simnet.h"

namespace {

using modulesim::Bytes;
using modulesim::Command;

// Runs the link helpers against emulated modules and feeds the console prompt from memory streams.
// The network tests enter the host namespace before creating an instance, because the adapter is
// looked up by its MAC there. One info record carries the instance, connection and session
// pointers from open to close, and must start zeroed, since a live record is refused. The prompt
// cases need no network.
zlqtest::SimNet::Options TwoModules() {
  zlqtest::SimNet::Options o;
  o.modules = 2;
  return o;
}

TEST(PktApiLink, CloseOfAnEmptyRecordDoesNothing) {
  tOCTVOCSAMPLES_PKT_API_INFO info{};
  EXPECT_EQ(OctVocSamplesClosePktApiSession(&info), 0u);
}

TEST(PktApiLink, DiscoverySeesEveryModuleWithBothPorts) {
  ZLQ_REQUIRE_SIMNET(sim, TwoModules());
  zlqtest::NetnsGuard in_host(sim->host_ns());
  ASSERT_TRUE(in_host.ok());
  tOCTVOCSAMPLES_PKT_API_INFO info{};
  // Discovery needs only an instance, so the record has no connection or session when it is closed
  // below.
  ASSERT_EQ(InitializePktApiInst(&info, sim->host_mac().data()), 0u);
  auto found = std::make_unique<tOCTVC1_PKT_API_INST_DISCOVER_DEV_PARMS>();
  found->ulTimeoutMs = 500;
  EXPECT_EQ(OctVc1PktApiInstDiscoverDev(info.pPktApiInst, found.get()), 0u);
  ASSERT_EQ(found->ulDeviceCnt, 2u);
  for (unsigned m = 0; m < 2; ++m) {
    const tOCTVC1_PKT_API_DEV_INFO& dev = found->aDeviceInfo[m];
    ASSERT_EQ(dev.ulPortCnt, 2u);
    for (unsigned p = 0; p < 2; ++p) {
      const tOCTVC1_PKT_API_DEV_PORT_INFO& port = dev.aPortInfo[p];
      EXPECT_EQ(port.fReachable, 1u) << "module " << m << " port " << p;
      // Every emulated module appears once, in some order.
      dspsim::MacAddress mac;
      std::memcpy(mac.data(), port.Type.Eth.abyMacAddr, 6);
      // The order of modules is free but the order of ports is not: port p must carry the MAC of
      // port p of one of the modules.
      EXPECT_TRUE(mac == sim->module_mac(0, p) || mac == sim->module_mac(1, p));
    }
  }
  // The membership check above would also pass if one module were listed twice; differing first
  // ports rule that out.
  EXPECT_NE(std::memcmp(found->aDeviceInfo[0].aPortInfo[0].Type.Eth.abyMacAddr,
                        found->aDeviceInfo[1].aPortInfo[0].Type.Eth.abyMacAddr, 6),
            0);
  EXPECT_EQ(OctVocSamplesClosePktApiSession(&info), 0u);
  EXPECT_EQ(info.pPktApiInst, nullptr);
}

TEST(PktApiLink, OpenExecuteAndClose) {
  ZLQ_REQUIRE_SIMNET(sim, TwoModules());
  zlqtest::NetnsGuard in_host(sim->host_ns());
  ASSERT_TRUE(in_host.ok());
  tOCTVOCSAMPLES_PKT_API_INFO info{};
  tOCT_UINT8 local[6], remote[6];
  std::memcpy(local, sim->host_mac().data(), 6);
  // Indexes start at 0, so this is the second port of the second module.
  std::memcpy(remote, sim->module_mac(1, 1).data(), 6);
  ASSERT_EQ(OctVocSamplesOpenPktApiSession(&info, local, remote), 0u);
  ASSERT_NE(info.pPktApiInst, nullptr);
  ASSERT_NE(info.pPktApiCnct, nullptr);
  ASSERT_NE(info.pPktApiSess, nullptr);
  EXPECT_EQ(OctVc1PktApiHelperSessGetCnct(info.pPktApiSess), info.pPktApiCnct);

  // Opening again over the live record would lose its instance and socket.
  const tOCTVOCSAMPLES_PKT_API_INFO live = info;
  EXPECT_EQ(OctVocSamplesOpenPktApiSession(&info, local, remote), cOCTVC1_PKT_API_RC_BAD_PARAM);
  EXPECT_EQ(InitializePktApiInst(&info, local), cOCTVC1_PKT_API_RC_BAD_PARAM);
  EXPECT_EQ(std::memcmp(&info, &live, sizeof info), 0) << "the refused open leaves the record as it was";

  Bytes cmd = Command(24, 0x0011001D);
  Bytes rsp(1024);
  tOCTVC1_PKT_API_CMD_EXECUTE_PARMS exec{0, cmd.data(), static_cast<tOCT_UINT32>(rsp.size()), 0, rsp.data(), 0, 0};
  EXPECT_EQ(OctVc1PktApiSessCmdExecute(info.pPktApiSess, &exec), 0u);
  // The whole answer fits the 1024-byte buffer, and the length reported is the answer's own.
  EXPECT_EQ(exec.ulRcvRspLength, 688u);

  EXPECT_EQ(OctVocSamplesClosePktApiSession(&info), 0u);
  EXPECT_EQ(info.pPktApiSess, nullptr);
  EXPECT_EQ(info.pPktApiCnct, nullptr);
  EXPECT_EQ(info.pPktApiInst, nullptr);
}

// A failing step closes what the earlier ones opened.
TEST(PktApiLink, FailedConnectionLeavesTheRecordEmpty) {
  ZLQ_REQUIRE_SIMNET(sim, zlqtest::SimNet::Options{});
  zlqtest::NetnsGuard in_host(sim->host_ns());
  ASSERT_TRUE(in_host.ok());
  tOCTVOCSAMPLES_PKT_API_INFO info{};
  tOCT_UINT8 local[6], remote[6];
  std::memcpy(local, sim->host_mac().data(), 6);
  std::memset(remote, 0xFF, 6);  // broadcast: no connection may have it
  // The local MAC is valid, so the refusal comes from the remote one, and the instance pointer
  // must be null again afterwards.
  EXPECT_EQ(OctVocSamplesOpenPktApiSession(&info, local, remote), cOCTVC1_PKT_API_RC_BAD_PARAM);
  EXPECT_EQ(info.pPktApiInst, nullptr);
  EXPECT_EQ(info.pPktApiCnct, nullptr);
  EXPECT_EQ(info.pPktApiSess, nullptr);
}

// Needs no test network: whatever adapters the machine has, none is expected to carry this MAC.
// Any non-zero code passes.
TEST(PktApiLink, InstanceOnAnUnknownAdapterIsNotCreated) {
  tOCTVOCSAMPLES_PKT_API_INFO info{};
  const tOCT_UINT8 nowhere[6] = {0x02, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
  EXPECT_NE(InitializePktApiInst(&info, nowhere), 0u);
  EXPECT_EQ(info.pPktApiInst, nullptr);
}

// The answer to a console question, read from scripted input.
TEST(PktApiConsole, AskIndexRepeatsUntilTheAnswerFits) {
  // Valid answers run from 0 to count - 1, and questions is how often the prompt must appear.
  // Input without a number picks 0 at once, while a number out of range asks again. The very long
  // line must count as one refused answer, so its tail may not be taken for a second one.
  struct Case {
    const char* input;
    uint32_t count;
    uint32_t chosen;
    int questions;
  } cases[] = {
      {"\n", 2, 0, 1},          // empty line
      {"abc\n", 2, 0, 1},       // letters
      {"", 2, 0, 1},            // end of input
      {"1\n", 2, 1, 1},
      {"  +1x\n", 2, 1, 1},     // blanks and a sign
      {"-1\n2\n1\n", 2, 1, 3},  // negative, then too big
      {"99999999999\n0\n", 3, 0, 2},
      {"1111111111111111111111111111111111111111111111111111111111111111111111111111111112\n1\n", 2, 1, 2},
  };
  for (const Case& c : cases) {
    std::string in_text = c.input;
    // The length includes the terminating NUL, so the empty input still gives a buffer of one
    // byte; some C libraries refuse a size of zero.
    FILE* in = fmemopen(in_text.data(), in_text.size() + 1, "r");
    char* out_buf = nullptr;
    size_t out_len = 0;
    FILE* out = open_memstream(&out_buf, &out_len);
    ASSERT_NE(in, nullptr);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(octvc1::AskIndex(in, out, "Q? ", c.count), c.chosen) << c.input;
    // Closing the memory stream flushes it and makes out_buf and out_len final, so it must come
    // before they are read. The buffer then belongs to the caller, who frees it once the text is
    // copied.
    std::fclose(out);
    std::fclose(in);
    std::string asked(out_buf, out_len);
    std::free(out_buf);
    std::string expected;
    // For "-1\n2\n1\n" with count 2, -1 and 2 are refused and 1 is taken, which makes three
    // prompts in a row with nothing printed between them.
    for (int i = 0; i < c.questions; ++i) expected += "Q? ";
    EXPECT_EQ(asked, expected) << c.input;
  }
}

}  // namespace
