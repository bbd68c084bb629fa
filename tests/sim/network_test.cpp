// The emulator on a real test network, seen through the packet API's own
// raw-Ethernet transport from the host namespace; every case runs with one
// thread for all modules and with a thread per module.
#include <unistd.h>

#include <map>
#include <set>

#include "dspsim/control_client.h"
#include "testsupport/host_frames.h"
#include "octtransapi_eth.h"
#include "testsupport/simnet.h"

namespace simtest {
namespace {

using octvc1::DefaultImage;

// The host side: a transport on the test network's host interface.
class Host {
 public:
  // guard_ is set up in the initialiser list, before the transport is opened in the body, so the
  // socket belongs to the host namespace. If either step fails, transport_ stays null and ok()
  // reports it; a constructor cannot use gtest's fatal assertions, so SetUp checks ok() instead.
  explicit Host(zlqtest::SimNet& sim) : guard_(sim.host_ns()) {
    tOCTTRANSAPI_ETH_OPEN parms{};
    std::memcpy(parms.MacAddress.abyMacAddress, sim.host_mac().data(), 6);
    parms.usEtherType = cOCTVC1_ETHERTYPE;
    parms.ulCtrlProtoType = 0;
    if (guard_.ok()) OctTransApiEthOpen(nullptr, &parms, &transport_);
    std::memcpy(mac_.data(), sim.host_mac().data(), 6);
  }
  ~Host() {
    // Runs before the members are destroyed, so the transport is closed while guard_ still lives.
    if (transport_) OctTransApiEthClose(transport_);
  }
  bool ok() const { return transport_ != nullptr; }
  const Mac& mac() const { return mac_; }

  bool Send(const Bytes& frame) {
    // The transport returns the number of bytes sent; anything but the full frame length, an error
    // included, counts as a failure.
    return OctTransApiEthSend(transport_, nullptr, frame.data(), static_cast<tOCT_UINT32>(frame.size())) ==
           static_cast<tOCT_INT32>(frame.size());
  }
  // The next frame within `ms`, if any.
  std::optional<Reply> Receive(uint32_t ms = 2000) {
    tOCT_UINT32 state = 0;
    // A timeout, a failed select and a failed or empty receive all end in nullopt, so callers that
    // loop until nullopt cannot tell silence from an error and have to check what they collected.
    if (OctTransApiEthSelect(nullptr, ms, 1, &transport_, &state) <= 0 || !state) return std::nullopt;
    Bytes buf(octvc1::frame::kMaxFrameLen);
    tOCT_INT32 n = OctTransApiEthRecv(transport_, 0, buf.data(), static_cast<tOCT_UINT32>(buf.size()));
    if (n <= 0) return std::nullopt;
    // The buffer is allocated for the largest frame and cut to the received length, so that Parse
    // sees only bytes that arrived.
    buf.resize(static_cast<size_t>(n));
    return Parse(buf);
  }

 private:
  zlqtest::NetnsGuard guard_;  // sockets opened while it lives stay in the host namespace
  tPOCT_VOID transport_ = nullptr;
  Mac mac_{};
};

// The parameter selects the emulator's threading: false for one thread serving all modules, true
// for a thread per module. Each test gets a fresh network with two modules.
class OnTheWire : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    ZLQ_REQUIRE_ROOT();
    zlqtest::SimNet::Options options;
    options.modules = 2;
    options.parallel = GetParam();
    // The process id keeps test processes that run at the same time from sharing one control
    // socket.
    options.control_path = "/tmp/dspsim-net-test-" + std::to_string(getpid());
    control_path_ = options.control_path;
    std::string why;
    sim_ = zlqtest::SimNet::create(options, &why);
    ASSERT_TRUE(sim_) << why;
    host_ = std::make_unique<Host>(*sim_);
    ASSERT_TRUE(host_->ok());
  }
  void TearDown() override {
    // The host goes first: its socket and namespace guard belong to the network that sim_ owns.
    host_.reset();
    sim_.reset();
  }
  template <class Cmd>
  Bytes Command(const Cmd& cmd, unsigned module, const Stamp& stamp) {
    return CommandFrame(cmd, sim_->module_mac(module), stamp, host_->mac());
  }

  std::string control_path_;
  std::unique_ptr<zlqtest::SimNet> sim_;
  std::unique_ptr<Host> host_;
};

TEST_P(OnTheWire, DiscoverySeesEveryModuleOnBothPorts) {
  auto info = DefaultImage<tOCTVC1_MAIN_MSG_OCT1010_INFO_CMD>();
  ASSERT_TRUE(host_->Send(CommandFrame(info, kBroadcastMac, Stamp{0x52000000, 0, true}, host_->mac())));
  // A multiset keeps repeated senders, so a port that answers twice gives a fifth entry and fails
  // the comparison; a plain set would hide it. The loop ends after 500 ms without a frame.
  std::multiset<Mac> ports;
  while (std::optional<Reply> r = host_->Receive(500)) {
    ASSERT_TRUE(r->IsResponse());
    EXPECT_EQ(r->MsgLen(), sizeof(tOCTVC1_MAIN_MSG_OCT1010_INFO_RSP));
    ports.insert(r->From());
  }
  EXPECT_EQ(ports, (std::multiset<Mac>{sim_->module_mac(0, 0), sim_->module_mac(0, 1), sim_->module_mac(1, 0),
                                       sim_->module_mac(1, 1)}))
      << "one answer from each port";
}

TEST_P(OnTheWire, ACommandGetsItsResponseAndAnInjectedRejectItsResend) {
  ASSERT_EQ(sim_->control("fault 1 MAIN_MSG_MODULE_GET_VERSION reject times 1"), "ok\n");
  auto version = DefaultImage<tOCTVC1_MAIN_MSG_MODULE_GET_VERSION_CMD>();
  ASSERT_TRUE(host_->Send(Command(version, 1, Stamp{0x00030100, 0, true, 0x0BADCAFE})));
  std::optional<Reply> r = host_->Receive();
  ASSERT_TRUE(r && r->IsReject());
  EXPECT_EQ(r->view.reject_expected_tid, 0u);
  EXPECT_EQ(r->From(), sim_->module_mac(1));

  // The resend takes the next transaction id, 1, and sets the stamp's flag again. The user info
  // stays the same, and the response has to bring back both this id and that value.
  ASSERT_TRUE(host_->Send(Command(version, 1, Stamp{0x00030100, 1, true, 0x0BADCAFE})));
  r = host_->Receive();
  ASSERT_TRUE(r && r->IsResponse());
  EXPECT_EQ(r->view.msg.ulTransactionId, 1u);
  EXPECT_EQ(r->view.msg.ulUserInfo, 0x0BADCAFEu);
  EXPECT_STREQ(r->As<tOCTVC1_MAIN_MSG_MODULE_GET_VERSION_RSP>().szFirmwareVersion, "01.04.08-B7-PR");
}

TEST_P(OnTheWire, AnInjectedEventReachesTheHost) {
  // The module learns its host from a command, so one has to come before the event. Its response
  // is received here as well, otherwise it would be taken for the event below.
  ASSERT_TRUE(host_->Send(
      Command(DefaultImage<tOCTVC1_MAIN_MSG_REGISTER_READ_CMD>(), 0, Stamp{0x00010000, 0, true})));
  ASSERT_TRUE(host_->Receive());
  ASSERT_EQ(sim_->control("event 0 cpu 91"), "ok\n");
  std::optional<Reply> r = host_->Receive();
  ASSERT_TRUE(r && r->IsEvent());
  EXPECT_EQ(r->view.event.ulEventId, cOCTVC1_MAIN_MSG_PROCESS_CPU_USAGE_REPORT_EID);
  EXPECT_EQ(r->From(), sim_->module_mac(0));
}

TEST_P(OnTheWire, EveryCommandOfALongRunIsAnswered) {
  constexpr uint32_t kCommands = 3000;
  auto cmd = DefaultImage<tOCTVC1_MAIN_MSG_REGISTER_READ_CMD>();
  uint32_t answered = 0;
  for (uint32_t tid = 0; tid < kCommands; ++tid) {
    // Commands alternate between the modules, and each module counts its own transaction ids from
    // 0: tid 5 goes to module 1 as its id 2. The flag is set only for tid 0 and 1, the first
    // command to each module.
    ASSERT_TRUE(host_->Send(Command(cmd, tid % 2, Stamp{0x00010000, tid / 2, tid < 2})));
    std::optional<Reply> r = host_->Receive();
    // A missing or wrong answer is left uncounted rather than ending the run, so a failure reports
    // how many of the 3000 came back properly.
    if (r && r->IsResponse() && r->view.msg.ulTransactionId == tid / 2) ++answered;
  }
  EXPECT_EQ(answered, kCommands);
  std::string stats = sim_->control("stats");
  // No rejects means that the modules accepted each id as the next in sequence, with no resend
  // hidden behind the count.
  EXPECT_NE(stats.find("malformed 0\n"), std::string::npos) << stats;
  EXPECT_NE(stats.find("rejects 0\n"), std::string::npos) << stats;
}

// Both modules busy at once: each answers every command of its own, in order,
// and nothing is answered twice.
TEST_P(OnTheWire, ModulesBusyAtOnceAnswerEachCommandOnce) {
  constexpr uint32_t kPerModule = 100;  // all answers fit the host socket's buffer
  auto cmd = DefaultImage<tOCTVC1_MAIN_MSG_REGISTER_READ_CMD>();
  // All 200 commands are sent before the first answer is read, which keeps both modules busy
  // together and leaves their answers queued in the socket.
  for (uint32_t tid = 0; tid < kPerModule; ++tid)
    for (unsigned m = 0; m < 2; ++m)
      ASSERT_TRUE(host_->Send(Command(cmd, m, Stamp{0x00010000, tid, tid == 0})));
  std::map<Mac, uint32_t> next_tid;
  uint32_t answers = 0;
  while (std::optional<Reply> r = host_->Receive(500)) {
    ASSERT_TRUE(r->IsResponse());
    // A sender's entry starts at 0 and the increment yields the id expected next. A second answer
    // with id 4 would be compared with 5 and fail. Answers of the two modules may interleave
    // freely, as each has its own counter.
    EXPECT_EQ(r->view.msg.ulTransactionId, next_tid[r->From()]++) << "in order, once each";
    ++answers;
  }
  EXPECT_EQ(answers, 2 * kPerModule);
  EXPECT_EQ(next_tid[sim_->module_mac(0)], kPerModule);
  std::string stats = sim_->control("stats");
  // The leading line break ties the match to the start of a line, so a counter whose name merely
  // ends in the same word cannot satisfy it.
  EXPECT_NE(stats.find("\nresponses " + std::to_string(2 * kPerModule) + "\n"), std::string::npos) << stats;
  EXPECT_NE(stats.find("\nsend-errors 0\n"), std::string::npos) << stats;
}

// A held-back answer leaves on time although nothing else happens meanwhile.
TEST_P(OnTheWire, AnInjectedDelayIsAnsweredLater) {
  ASSERT_EQ(sim_->control("fault 1 MAIN_MSG_REGISTER_READ delay 50 times 1"), "ok\n");
  ASSERT_TRUE(host_->Send(
      Command(DefaultImage<tOCTVC1_MAIN_MSG_REGISTER_READ_CMD>(), 1, Stamp{0x00010000, 0, true})));
  std::optional<Reply> r = host_->Receive(2000);
  ASSERT_TRUE(r && r->IsResponse());
  EXPECT_EQ(r->From(), sim_->module_mac(1));
}

TEST_P(OnTheWire, TheControlSocketAnswersScripts) {
  std::string reply, why;
  ASSERT_TRUE(dspsim::AskControl(control_path_, "count 1", &reply, &why)) << why;
  EXPECT_TRUE(dspsim::ReplyIsOk(reply));
  EXPECT_EQ(reply.substr(0, 8), "links 0\n");
  // AskControl reports whether an exchange took place, not whether the request was accepted: an
  // unknown request still returns true, with the refusal in the reply, which ReplyIsOk then
  // judges. Only the path without a socket, below, returns false.
  ASSERT_TRUE(dspsim::AskControl(control_path_, "bogus", &reply, &why)) << why;
  EXPECT_EQ(reply, "err unknown request bogus\n");
  EXPECT_FALSE(dspsim::ReplyIsOk(reply));
  EXPECT_FALSE(dspsim::AskControl(control_path_ + ".none", "count 1", &reply, &why));
}

// Instantiates each test twice; the generator replaces the numeric suffix, so a failing name tells
// the threading mode.
INSTANTIATE_TEST_SUITE_P(Threads, OnTheWire, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "ThreadPerModule" : "OneThread";
                         });

}  // namespace
}  // namespace simtest
