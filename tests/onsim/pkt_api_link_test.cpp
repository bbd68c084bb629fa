// The module link (instance, connection and session as one) against the
// emulated modules of a private test network, and its console questions.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "testsupport/module_frames.h"
#include "octvc1/octvc1_pkt_api_link.h"
#include "octvc1/octvc1_text.h"
#include "pkt_api_console.h"
#include "testsupport/simnet.h"

namespace {

using modulesim::Bytes;
using modulesim::Command;

// Two modules let a test tell the addressed one from another; tests that don't need this take the
// default options.
zlqtest::SimNet::Options TwoModules() {
  zlqtest::SimNet::Options o;
  o.modules = 2;
  return o;
}

TEST(PktApiLink, CloseOfAnEmptyRecordDoesNothing) {
  tOCTVOCSAMPLES_PKT_API_INFO info{};
  // An all-null record counts as closed already, so cleanup may call this without knowing how far
  // an open got.
  EXPECT_EQ(OctVocSamplesClosePktApiSession(&info), 0u);
}

TEST(PktApiLink, DiscoverySeesEveryModuleWithBothPorts) {
  ZLQ_REQUIRE_SIMNET(sim, TwoModules());
  // Must stand before the instance is created, since its socket stays in the namespace it was
  // opened in.
  zlqtest::NetnsGuard in_host(sim->host_ns());
  ASSERT_TRUE(in_host.ok());
  tOCTVOCSAMPLES_PKT_API_INFO info{};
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
      // The order of the modules is left open, but that of the ports is not: entry p must hold the
      // MAC of port p of one of them.
      EXPECT_TRUE(mac == sim->module_mac(0, p) || mac == sim->module_mac(1, p));
    }
  }
  // The check in the loop would also pass if one module were listed twice; this rules that out.
  EXPECT_NE(std::memcmp(found->aDeviceInfo[0].aPortInfo[0].Type.Eth.abyMacAddr,
                        found->aDeviceInfo[1].aPortInfo[0].Type.Eth.abyMacAddr, 6),
            0);
  EXPECT_EQ(OctVocSamplesClosePktApiSession(&info), 0u);
  // Close clears the pointer too, so the record can be opened again and a second close finds
  // nothing to do.
  EXPECT_EQ(info.pPktApiInst, nullptr);
}

TEST(PktApiLink, OpenExecuteAndClose) {
  ZLQ_REQUIRE_SIMNET(sim, TwoModules());
  zlqtest::NetnsGuard in_host(sim->host_ns());
  ASSERT_TRUE(in_host.ok());
  tOCTVOCSAMPLES_PKT_API_INFO info{};
  tOCT_UINT8 local[6], remote[6];
  std::memcpy(local, sim->host_mac().data(), 6);
  // The last module and its second port, so that an open which fell back to module 0 or port 0
  // would not go to the MAC asked for.
  std::memcpy(remote, sim->module_mac(1, 1).data(), 6);
  ASSERT_EQ(OctVocSamplesOpenPktApiSession(&info, local, remote), 0u);
  ASSERT_NE(info.pPktApiInst, nullptr);
  ASSERT_NE(info.pPktApiCnct, nullptr);
  ASSERT_NE(info.pPktApiSess, nullptr);
  EXPECT_EQ(OctVc1PktApiHelperSessGetCnct(info.pPktApiSess), info.pPktApiCnct);

  // Opening again over the live record would lose its instance and socket.
  const tOCTVOCSAMPLES_PKT_API_INFO live = info;
  // Both ways to create an instance must refuse a record that already holds one, the full open as
  // well as its first step alone.
  EXPECT_EQ(OctVocSamplesOpenPktApiSession(&info, local, remote), cOCTVC1_PKT_API_RC_BAD_PARAM);
  EXPECT_EQ(InitializePktApiInst(&info, local), cOCTVC1_PKT_API_RC_BAD_PARAM);
  EXPECT_EQ(std::memcmp(&info, &live, sizeof info), 0) << "the refused open leaves the record as it was";

  Bytes cmd = Command(24, 0x0011001D);
  Bytes rsp(1024);
  // Request and response have separate buffers; the third value tells the packet API how much room
  // the response has, here 1024 bytes.
  tOCTVC1_PKT_API_CMD_EXECUTE_PARMS exec{0, cmd.data(), static_cast<tOCT_UINT32>(rsp.size()), 0, rsp.data(),
                                         0, 0};
  EXPECT_EQ(OctVc1PktApiSessCmdExecute(info.pPktApiSess, &exec), 0u);
  // The 688 bytes fit in the 1024 offered, so this is the length of the whole response and not a
  // cut-off one.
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
  // The local MAC is valid, so the instance is created before the connection is refused. The null
  // checks below therefore show that it was closed again, not that it was never made.
  EXPECT_EQ(OctVocSamplesOpenPktApiSession(&info, local, remote), cOCTVC1_PKT_API_RC_BAD_PARAM);
  EXPECT_EQ(info.pPktApiInst, nullptr);
  EXPECT_EQ(info.pPktApiCnct, nullptr);
  EXPECT_EQ(info.pPktApiSess, nullptr);
}

TEST(PktApiLink, InstanceOnAnUnknownAdapterIsNotCreated) {
  tOCTVOCSAMPLES_PKT_API_INFO info{};
  // The first byte, 0x02, marks a locally administered unicast address, so the form is valid and
  // the failure comes from finding no such adapter. The test needs no network of its own.
  const tOCT_UINT8 nowhere[6] = {0x02, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
  EXPECT_NE(InitializePktApiInst(&info, nowhere), 0u);
  EXPECT_EQ(info.pPktApiInst, nullptr);
}

// Runs `talk` with `input` as the operator's answers; what it printed.
template <class Talk>
std::string Dialogue(const std::string& input, Talk talk) {
  // fmemopen wants a writable buffer that outlives the stream, hence the local copy.
  std::string in_text = input;
  // The extra byte takes in the string's terminator. It keeps the size above zero for empty input,
  // because fmemopen may refuse a buffer of size zero.
  FILE* in = fmemopen(in_text.data(), in_text.size() + 1, "r");
  char* out_buf = nullptr;
  size_t out_len = 0;
  FILE* out = open_memstream(&out_buf, &out_len);
  if (in == nullptr || out == nullptr) {
    // A non-fatal failure, because this function returns a value and ASSERT could not be used.
    ADD_FAILURE() << "no memory streams";
    return {};
  }
  talk(in, out);
  // open_memstream brings the buffer pointer and length up to date on a flush or close, so neither
  // may be read before this line.
  std::fclose(out);
  std::fclose(in);
  std::string printed(out_buf, out_len);
  // The buffer that open_memstream allocates belongs to the caller and is released after the copy.
  std::free(out_buf);
  return printed;
}

// The answer to a console question, read from scripted input.
TEST(PktApiConsole, AskIndexRepeatsUntilTheAnswerFits) {
  // An answer that is no number gives 0 at once, while a number outside 0 to count - 1 brings the
  // question again. With count 2, "-1", "2", "1" takes three questions and yields 1. The long row
  // of digits must be used up as a single answer: leftovers read as another line would change the
  // number of questions.
  struct Case {
    const char* input;
    uint32_t count;
    uint32_t chosen;
    int questions;
  } cases[] = {
      {"\n", 2, 0, 1},     // empty line
      {"abc\n", 2, 0, 1},  // letters
      {"", 2, 0, 1},       // end of input
      {"1\n", 2, 1, 1},
      {"  +1x\n", 2, 1, 1},     // blanks and a sign
      {"-1\n2\n1\n", 2, 1, 3},  // negative, then too big
      {"99999999999\n0\n", 3, 0, 2},
      {"1111111111111111111111111111111111111111111111111111111111111111111111111111111112\n1\n", 2, 1, 2},
  };
  for (const Case& c : cases) {
    uint32_t chosen = 0;
    std::string asked =
        Dialogue(c.input, [&](FILE* in, FILE* out) { chosen = octvc1::AskIndex(in, out, "Q? ", c.count); });
    EXPECT_EQ(chosen, c.chosen) << c.input;
    std::string expected;
    // The expected output is the prompt and nothing else, so an error text between two questions
    // would fail the case.
    for (int i = 0; i < c.questions; ++i) expected += "Q? ";
    EXPECT_EQ(asked, expected) << c.input;
  }
}

// The port choice after a discovery: the texts the operator sees and the
// MAC that is taken.
TEST(PktApiConsole, PortChoiceAmongTheDevicesFound) {
  // The fifth byte tells the device (0x0a or 0x0b) and the last one the port, so a wrong choice
  // can be read straight from the address.
  const uint8_t a0[6] = {0x02, 0x5a, 0, 0, 0x0a, 0x00}, a1[6] = {0x02, 0x5a, 0, 0, 0x0a, 0x01};
  const uint8_t b0[6] = {0x02, 0x5a, 0, 0, 0x0b, 0x00}, b1[6] = {0x02, 0x5a, 0, 0, 0x0b, 0x01};
  auto device = [](const uint8_t* port0, bool reach0, const uint8_t* port1, bool reach1) {
    tOCTVC1_PKT_API_DEV_INFO dev{};
    dev.ulPortCnt = 2;
    const uint8_t* macs[2] = {port0, port1};
    const bool reach[2] = {reach0, reach1};
    for (tOCT_UINT32 p = 0; p < 2; ++p) {
      dev.aPortInfo[p].ulPortType = cOCTVC1_PKT_API_DEV_PORT_TYPE_ETH;
      dev.aPortInfo[p].fReachable = reach[p];
      dev.aPortInfo[p].Type.Eth.ulPortId = p;
      std::memcpy(dev.aPortInfo[p].Type.Eth.abyMacAddr, macs[p], 6);
    }
    return dev;
  };
  // Expected when no device is found: the output MAC starts as zeros and must stay untouched on
  // failure.
  const uint8_t none[6] = {};
  struct Case {
    const char* what;
    std::vector<tOCTVC1_PKT_API_DEV_INFO> devices;
    const char* input;
    tOCT_UINT32 rc;
    const uint8_t* chosen;
    // The complete dialogue, compared exactly. It is empty where nothing is asked: a single device
    // with one reachable port is settled silently, and with no reachable port, port 0 is taken and
    // the call still succeeds. With two devices, only reachable ports are listed, and answering
    // "1" leads to b1 without a further port question.
    const char* texts;
  } cases[] = {
      {"no device", {}, "", cOCTVC1_PKT_API_RC_TRANSPORT_ERROR, none, "No Vocallo device found\n\n"},
      {"both ports",
       {device(a0, true, a1, true)},
       "1\n",
       0,
       a1,
       "Two reachable ports were found:\n [0]: Port 0: 02-5a-00-00-0a-00\n [1]: Port 1: 02-5a-00-00-0a-01\n"
       "Select a port [default: 0]: \n"},
      {"both ports, default",
       {device(a0, true, a1, true)},
       "\n",
       0,
       a0,
       "Two reachable ports were found:\n [0]: Port 0: 02-5a-00-00-0a-00\n [1]: Port 1: 02-5a-00-00-0a-01\n"
       "Select a port [default: 0]: \n"},
      {"only port 1", {device(a0, false, a1, true)}, "", 0, a1, ""},
      {"only port 0", {device(a0, true, a1, false)}, "", 0, a0, ""},
      {"no reachable port", {device(a0, false, a1, false)}, "", 0, a0, ""},
      {"two devices",
       {device(a0, true, a1, false), device(b0, false, b1, true)},
       "1\n",
       0,
       b1,
       "Vocallo devices:\n [0]: Vocallo 1\n  Port 0: 02-5a-00-00-0a-00\n [1]: Vocallo 2\n"
       "  Port 1: 02-5a-00-00-0b-01\nSelect a device [default: 0]: \n"},
  };
  for (const Case& c : cases) {
    auto found = std::make_unique<tOCTVC1_PKT_API_INST_DISCOVER_DEV_PARMS>();
    found->ulDeviceCnt = static_cast<tOCT_UINT32>(c.devices.size());
    for (size_t d = 0; d < c.devices.size(); ++d) found->aDeviceInfo[d] = c.devices[d];
    uint8_t mac[6] = {};
    tOCT_UINT32 rc = 0;
    // Scripted input lets the choice run without a terminal; the result code and MAC come back
    // through the captured references.
    std::string texts = Dialogue(
        c.input, [&](FILE* in, FILE* out) { rc = octvc1::ChooseRemoteMacAddr(in, out, found.get(), mac); });
    EXPECT_EQ(rc, c.rc) << c.what;
    EXPECT_EQ(texts, c.texts) << c.what;
    EXPECT_EQ(std::memcmp(mac, c.chosen, 6), 0) << c.what;
  }
}

// The adapter choice: one adapter is taken without a word, none is
// reported, several are listed and asked for. The peer side of the test
// network gives its interface to the host side to make none and two.
TEST(PktApiConsole, AdapterChoice) {
  ZLQ_REQUIRE_ROOT();
  std::string why;
  // A bare test network is enough, since choosing an adapter involves no module.
  auto net = zlqtest::TestNet::create(&why);
  ASSERT_TRUE(net) << why;
  auto mac_text = [](const uint8_t* mac) {
    // The text form takes 17 characters and a terminator, so 20 bytes hold it.
    char text[20] = {};
    OctVocSamplesMacAddr2Str(text, mac);
    return std::string(text);
  };
  {
    // The guard lives in its own block, so the thread has left the host namespace before the
    // interface is moved.
    zlqtest::NetnsGuard in_host(net->host_ns());
    ASSERT_TRUE(in_host.ok());
    uint8_t mac[6] = {};
    // Starts at 1 so that success has to be written by the call; the case without adapters starts
    // at 0 for the opposite reason.
    tOCT_UINT32 rc = 1;
    EXPECT_EQ(Dialogue("", [&](FILE* in, FILE* out) { rc = octvc1::SelectLocalMacAddr(in, out, mac); }), "");
    EXPECT_EQ(rc, 0u);
    // Every network namespace has a loopback interface, so taking this one without a question also
    // shows that loopback is not counted as an adapter.
    EXPECT_EQ(std::memcmp(mac, net->host_mac().data(), 6), 0);
  }
  // One move prepares both remaining cases: the peer namespace is left without an adapter and the
  // host namespace gets its second.
  ASSERT_TRUE(
      zlqtest::sh("ip -n " + net->peer_ns() + " link set " + net->peer_if() + " netns " + net->host_ns()));
  {
    zlqtest::NetnsGuard in_peer(net->peer_ns());
    ASSERT_TRUE(in_peer.ok());
    uint8_t mac[6] = {};
    tOCT_UINT32 rc = 0;
    EXPECT_EQ(Dialogue("", [&](FILE* in, FILE* out) { rc = octvc1::SelectLocalMacAddr(in, out, mac); }),
              "No network adapters found\n\n");
    EXPECT_EQ(rc, cOCTVC1_PKT_API_RC_LOCAL_MAC_INDEX_NOT_FOUND);
  }
  zlqtest::NetnsGuard in_host(net->host_ns());
  ASSERT_TRUE(in_host.ok());
  ASSERT_EQ(octvc1::GetNumLocalNetworkAdapters(), 2u);
  tOCTVC1_PKT_API_SYSTEM_GET_MAC_ADDR_PARMS first{}, second{};
  // The first request keeps index 0 from its initialisation, so the two calls cover both adapters.
  second.ulAdaptorIndex = 1;
  ASSERT_EQ(OctVc1PktApiGetLocalMacAddr(&first), 0u);
  ASSERT_EQ(OctVc1PktApiGetLocalMacAddr(&second), 0u);
  // A set, because which of the two interfaces gets index 0 is not fixed. It would shrink to one
  // element if both calls returned the same MAC.
  std::set<std::string> both{mac_text(first.abyLocalMac), mac_text(second.abyLocalMac)};
  EXPECT_EQ(both,
            (std::set<std::string>{mac_text(net->host_mac().data()), mac_text(net->peer_mac().data())}));
  uint8_t mac[6] = {};
  tOCT_UINT32 rc = 1;
  std::string texts =
      Dialogue("2\n1\n", [&](FILE* in, FILE* out) { rc = octvc1::SelectLocalMacAddr(in, out, mac); });
  EXPECT_EQ(rc, 0u);
  EXPECT_EQ(texts, "Local network adapters:\n [0]: " + mac_text(first.abyLocalMac) +
                       "\n [1]: " + mac_text(second.abyLocalMac) +
                       "\nSelect an adapter [default: 0]: Select an adapter [default: 0]: \n");
  // Compared with what the packet API returned for index 1, so the numbers shown to the operator
  // must follow the same order as its adapter index.
  EXPECT_EQ(std::memcmp(mac, second.abyLocalMac, 6), 0);
}

}  // namespace
