// Session creation against scripted modules: the main road with every field
// of the commands sent and of the reply, the failure points with what each
// must undo, the reasons a slot allocation gives, and the capacity and fatal
// answers that take a module out of service.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "octvc1/octvc1_rc.h"
#include "testsupport/session_commands.h"
#include "session_fixture.h"

namespace {

using zlqtest::App;
using zlqtest::kFirstHostPort;
using zlqtest::kHostIp;
using zlqtest::kHostMask;
using zlqtest::kModuleBasePort;
using zlqtest::kModuleIp;

using namespace zlqtest::cmd;

class SessionCreate : public zlqtest::SessionTest {};

// Follows one session from creation to release. It compares the reply, the commands, the callbacks
// and the slot record with each other, then frees the session and expects all of it to be gone.
TEST_F(SessionCreate, MainRoadPcmuToG729) {
  AddModules(2);  // module 2 heads the list and is chosen first
  zlqtc_codec_request_t request = PcmuToG729(0x1234);
  zlqtc_codec_reply_t reply{};
  ASSERT_EQ(zlqtc_create_transcoding_session(&request, &reply, 0), 0);
  EXPECT_EQ(reply.result, 0);
  EXPECT_EQ(reply.codec_module_session_idx, 2u);
  // The id is the module number times 65536 plus the slot: 2 * 65536 + 1 = 0x20001. The slot
  // lookup further down, rtp_session_idx[1], uses the same low half.
  EXPECT_EQ(reply.codec_rtp_session_idx, 2u * 65536u + 1u);
  EXPECT_EQ(fake.SentIds(), (Ids{TO, RO, AM, TO, RO, AM, CN}));
  // The fixture gives each module the session pointer 0x1000 * id, and CommandModules divides it
  // back, so 0x2000 reads as module 2.
  EXPECT_EQ(CommandModules(TO), (std::vector<std::uint16_t>{2, 2}));

  // Module 2 sits at position 1 of its interface: its address and port block.
  const std::uint32_t module_ip = kModuleIp + 1;
  // Each position owns a block of 2000 ports. With the first block at 20000, module 2 starts at
  // 22000, and its first session takes 22002 and 22004, the numbers seen again in the callback
  // list below.
  const std::uint32_t base = kModuleBasePort + 2000;
  // The first member is a reference into reply, so the loop checks the reply and the commands of a
  // leg against one row.
  const struct {
    const zlqtc_codec_reply_leg_t& leg;
    std::uint32_t module_port, host_port, iana, encoding, profile, vocoder;
  } legs[] = {{reply.a, base + 2, kFirstHostPort, 0, 4, 0, 0},
              {reply.b, base + 4, kFirstHostPort + 2, 18, 23, 4, 6}};
  // Commands of one type come back in the order they were sent. Side A is opened before side B, so
  // index 0 is leg A and index 1 is leg B in these lists.
  const auto terms = fake.SentOf<tOCTVC1_VSPMP_VOC_MSG_TERM_OPEN_CMD>();
  const auto rtps = fake.SentOf<tOCTVC1_NET_MSG_RTP_SESSION_OPEN_CMD>();
  const auto members = fake.SentOf<tOCTVC1_NET_MSG_RTP_SESSION_ACTIVATE_MEMBER_CMD>();
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i == 0 ? "leg A" : "leg B");
    const auto& want = legs[i];
    EXPECT_EQ(want.leg.codec_ip, module_ip);
    EXPECT_EQ(want.leg.codec_netmask, kHostMask);
    EXPECT_EQ(want.leg.codec_udp_port, want.module_port);
    EXPECT_EQ(want.leg.host_ip, kHostIp) << "a zero host address takes the interface's";
    EXPECT_EQ(want.leg.host_netmask, kHostMask);
    EXPECT_EQ(want.leg.host_udp_port, want.host_port);
    EXPECT_EQ(want.leg.iana_code, want.iana);

    EXPECT_EQ(terms[i].ulProfileIndex, want.profile);
    EXPECT_EQ(terms[i].ulTxVocoderType, want.vocoder);
    // Both legs expect the same number although their codecs differ: 20 ms at the 8 kHz rate of
    // both codecs is 160 samples.
    EXPECT_EQ(terms[i].ulTxOutPktSize, 160u);
    EXPECT_EQ(terms[i].ulOperState, 1u);
    // The host handle that AddModules gave this module: 0x700 plus its id 2.
    EXPECT_EQ(rtps[i].hLocalHost.aulHandle[0], 0x702u);
    EXPECT_EQ(rtps[i].ulRtcpEnableFlag, 1u);
    EXPECT_EQ(members[i].ulLocalUdpPortRtp, want.module_port);
    // RTCP sits one above RTP, 22003 beside 22002, which is why the ports of the two legs lie two
    // apart.
    EXPECT_EQ(members[i].ulLocalUdpPortRtcp, want.module_port + 1);
    EXPECT_EQ(members[i].RemoteUdpAddressRtp.IpAddress.aulIpAddress[0], kHostIp);
    EXPECT_EQ(members[i].RemoteUdpAddressRtp.ulUdpPort, want.host_port);
    EXPECT_EQ(members[i].RemoteUdpAddressRtcp.ulUdpPort, want.host_port + 1);
    EXPECT_EQ(members[i].aRtpProfEntry[0].ulRtpPayloadType, want.iana);
    EXPECT_EQ(members[i].aRtpProfEntry[0].ulPktEncodingType, want.encoding);
  }
  // Each member joins its own side's termination and RTP session; the
  // connection names side A first.
  const auto connect = fake.SentOf<tOCTVC1_VSPMP_VOC_MSG_TERM_CONNECT_CMD>().at(0);
  const tOCTVOCSAMPLES_APP_CTX_RTP_SESSION& slot = Module(2).rtp_session_idx[1];
  EXPECT_EQ(members[0].hTerm.aulHandle[0], slot.rtp_a.hVocTerm.aulHandle[0]);
  EXPECT_EQ(members[1].hTerm.aulHandle[0], slot.rtp_b.hVocTerm.aulHandle[0]);
  EXPECT_EQ(members[0].hRtpSession.aulHandle[0], slot.rtp_a.hRtpSession.aulHandle[0]);
  EXPECT_EQ(connect.hTermFirst.aulHandle[0], slot.rtp_a.hVocTerm.aulHandle[0]);
  EXPECT_EQ(connect.hTermSecond.aulHandle[0], slot.rtp_b.hVocTerm.aulHandle[0]);

  // The application's handles follow the sides: tx is the endpoint made for leg A with its payload
  // type 0, rx the one for leg B with 18.
  EXPECT_EQ(reply.tx_fd, App::Handle(kFirstHostPort));
  EXPECT_EQ(reply.tx_iana, 0u);
  EXPECT_EQ(reply.rx_fd, App::Handle(kFirstHostPort + 2));
  EXPECT_EQ(reply.rx_iana, 18u);
  // The request carries the defaults and the application's ports back.
  EXPECT_EQ(request.a.host_ip, kHostIp);
  EXPECT_EQ(request.b.host_netmask, kHostMask);
  EXPECT_EQ(request.a.host_udp_port, kFirstHostPort);
  EXPECT_EQ(request.b.host_udp_port, kFirstHostPort + 2);
  // 167772417 is kHostIp, 0x0A000101, in decimal. Leg A gets its port and its endpoint before leg
  // B asks for a port.
  EXPECT_EQ(app.Calls(), (std::vector<std::string>{"port 40000 on 167772417", "rtp 40000 to 22002",
                                                   "port 40002 on 167772417", "rtp 40002 to 22004"}));
  EXPECT_EQ(Module(2).current_sessions.load(), 1u);
  EXPECT_EQ(Module(1).current_sessions.load(), 0u);
  EXPECT_TRUE(log.Contains(ZLQTC_LOGLEVEL_DEBUG, "Creating From New Session !\n"));
  EXPECT_EQ(zlqtc_all_free_sanity_check(), 2) << "one count and one slot in use";

  // Teardown: disconnect, then side A and side B backwards, each object named.
  fake.ClearSent();
  app.ClearCalls();
  // slot refers to the live record, which the release may rewrite, so both sides are copied first
  // to compare their handles with the closing commands.
  const zlqtc_rtp_profile_t opened_a = slot.rtp_a;
  const zlqtc_rtp_profile_t opened_b = slot.rtp_b;
  EXPECT_EQ(zlqtc_free_transcoding_session(&reply), 0);
  EXPECT_EQ(fake.SentIds(), (Ids{DC, DM, RC, TC, DM, RC, TC}));
  const auto closes = fake.SentOf<tOCTVC1_VSPMP_VOC_MSG_TERM_CLOSE_CMD>();
  EXPECT_EQ(closes.at(0).hTerm.aulHandle[0], opened_a.hVocTerm.aulHandle[0]);
  EXPECT_EQ(closes.at(1).hTerm.aulHandle[0], opened_b.hVocTerm.aulHandle[0]);
  // A port that already has an endpoint is given back by destroying the endpoint alone; a separate
  // release is expected only when the endpoint could not be made.
  EXPECT_EQ(app.Calls(), (std::vector<std::string>{"destroy 40000", "destroy 40002"}));
  EXPECT_EQ(fake.LiveObjects(), 0u);
  EXPECT_EQ(app.Outstanding(), 0u);
  EXPECT_TRUE(zlqtest::SessionTest::PortsAllFree(Module(2)));
  // Drops the lines logged so far, so the check for an empty log covers only the sanity call that
  // follows.
  zlqtest::CapturedLog().clear();
  EXPECT_EQ(zlqtc_all_free_sanity_check(), 0);
  EXPECT_TRUE(log.lines().empty()) << "a clean check logs nothing";
}

// One point of failure during creation, and everything it must leave behind.
struct FailurePoint {
  const char* name;
  tOCT_UINT32 cmd;
  int pass;  // commands of that id that succeed first
  tOCT_UINT32 rc;
  int result;
  // The full sequence: the commands up to and including the one that fails, then those that undo
  // the work.
  Ids sent;
  const char* message;
};

class CreateFailure : public SessionCreate, public ::testing::WithParamInterface<FailurePoint> {};

// Runs once for each row of Points. The expected command list differs from row to row, while the
// state left behind must be the same for all of them.
TEST_P(CreateFailure, UndoesEverything) {
  const FailurePoint& p = GetParam();
  AddModules(1);
  tOCTVOCSAMPLES_APP_CTX& module = Module(1);
  // The successes are scripted ahead of the failure and are used up first. With pass 1 the command
  // for side A succeeds and the same command for side B fails; with pass 0 the first one fails.
  fake.SucceedTo(p.cmd, p.pass);
  fake.FailTo(p.cmd, p.rc);
  zlqtc_codec_request_t request = PcmuToG729();
  zlqtc_codec_reply_t reply{};
  EXPECT_EQ(zlqtc_create_transcoding_session(&request, &reply, 0), 1);
  EXPECT_EQ(reply.result, p.result);
  EXPECT_EQ(fake.SentIds(), p.sent);
  EXPECT_TRUE(log.Contains(ZLQTC_LOGLEVEL_ERROR, p.message));

  // Nothing is left: module objects, the application's endpoints and ports,
  // module ports, the slot, the count.
  EXPECT_EQ(fake.LiveObjects(), 0u);
  EXPECT_EQ(app.Outstanding(), 0u);
  // The list is the same for every failure point because both ports and both endpoints are made
  // during slot allocation, before the first command. Even a failure on the very first command
  // therefore has to destroy two endpoints.
  EXPECT_EQ(app.Calls(), (std::vector<std::string>{"port 40000 on 167772417", "rtp 40000 to 20002",
                                                   "port 40002 on 167772417", "rtp 40002 to 20004",
                                                   "destroy 40000", "destroy 40002"}));
  EXPECT_TRUE(PortsAllFree(module));
  EXPECT_EQ(module.current_sessions.load(), 0u);
  EXPECT_EQ(zlqtc_all_free_sanity_check(), 0);
  // An ordinary refusal, or a timeout of a single command, must not limit the module or mark it
  // fatal; otherwise the next creation would be turned away.
  EXPECT_EQ(module.session_limit.load(), 0);
  EXPECT_EQ(module.fatal.load(), 0);

  // The module serves the next request on the same slot number's successor.
  fake.ClearSent();
  const zlqtc_codec_reply_t next = Create(PcmuToG729());
  // 0x10002 is module 1, slot 2: the search moves on from the last slot handed out, although slot
  // 1 is free again. The ports behave alike: the failed attempt used 20002 and 20004, so this
  // session starts at 20006.
  EXPECT_EQ(next.codec_rtp_session_idx, 0x10002u);
  EXPECT_EQ(next.a.codec_udp_port, kModuleBasePort + 6) << "the port cursor moves on";
  EXPECT_EQ(Free(next.codec_rtp_session_idx), 0);
}

// Each list can be read in two halves. In TermOpenB the first four commands are the attempt and
// the last four undo side A, as side B has nothing open yet. In MemberB side B first undoes itself
// with three commands, and then the same four follow for side A. A failed AM is still followed by
// DM. Result 5 stands for a side that could not be set up and 6 for a failure to connect the two.
INSTANTIATE_TEST_SUITE_P(
    Points, CreateFailure,
    ::testing::Values(
        FailurePoint{"TermOpenA", TO, 0, cOCTVC1_GENERIC_RC_HANDLE_INVALID, 5, Ids{TO},
                     "CreateRTPSessionSide A failed !\n"},
        FailurePoint{"RtpOpenA", RO, 0, cOCTVC1_GENERIC_RC_HANDLE_INVALID, 5, Ids{TO, RO, TC},
                     "CreateRTPSessionSide A failed !\n"},
        FailurePoint{"MemberA", AM, 0, cOCTVC1_GENERIC_RC_HANDLE_INVALID, 5, Ids{TO, RO, AM, DM, RC, TC},
                     "CreateRTPSessionSide A failed !\n"},
        FailurePoint{"TermOpenB", TO, 1, cOCTVC1_GENERIC_RC_HANDLE_INVALID, 5,
                     Ids{TO, RO, AM, TO, DC, DM, RC, TC}, "CreateRTPSessionSide B failed !\n"},
        FailurePoint{"RtpOpenB", RO, 1, cOCTVC1_GENERIC_RC_HANDLE_INVALID, 5,
                     Ids{TO, RO, AM, TO, RO, TC, DC, DM, RC, TC}, "CreateRTPSessionSide B failed !\n"},
        FailurePoint{"MemberB", AM, 1, cOCTVC1_GENERIC_RC_HANDLE_INVALID, 5,
                     Ids{TO, RO, AM, TO, RO, AM, DM, RC, TC, DC, DM, RC, TC},
                     "CreateRTPSessionSide B failed !\n"},
        FailurePoint{"MemberBTimeout", AM, 1, cOCTVC1_PKT_API_RC_TIMEOUT, 5,
                     Ids{TO, RO, AM, TO, RO, AM, DM, RC, TC, DC, DM, RC, TC}, "rc = 0x0a0a0003 lport=20004"},
        FailurePoint{"Connect", CN, 0, cOCTVC1_GENERIC_RC_HANDLE_INVALID, 6,
                     Ids{TO, RO, AM, TO, RO, AM, CN, DC, DM, RC, TC, DM, RC, TC}, "ConnectTerms failed !\n"}),
    [](const ::testing::TestParamInfo<FailurePoint>& info) { return std::string(info.param.name); });

// A slot allocation that fails gives back what the callbacks made and names
// its reason; no command reaches the module.
struct AllocationCase {
  const char* name;
  // A plain function pointer, which lambdas without captures convert to. The table is built before
  // a test object exists, so the address of the App is handed in when the test runs.
  zlqtc_codec_request_t (*request)(void* app);
  // Counts calls from zero: 0 fails the port for side A, 1 the one for side B, and -1 lets them
  // all succeed. fail_rtp_call counts in the same way.
  int fail_port_call;
  int fail_rtp_call;
  int result;
  std::vector<std::string> calls;
};

// The request that the other rows damage in one place. The three zeros in each leg are host
// address, mask and port, which leaves them to the defaults and the callbacks.
zlqtc_codec_request_t Valid(void* app) {
  zlqtc_codec_request_t r{};
  r.usr_priv = app;
  r.a = {ZLQTC_CODEC_PCMU, 20, 0, 0, 0};
  r.b = {ZLQTC_CODEC_G729AB, 20, 0, 0, 0};
  return r;
}

class AllocationFailure : public SessionCreate, public ::testing::WithParamInterface<AllocationCase> {};

// The failure comes before anything is sent, so undoing it concerns only the callbacks, the module
// ports, the slot and the session count.
TEST_P(AllocationFailure, GivesBackAndNamesTheReason) {
  const AllocationCase& c = GetParam();
  AddModules(1);
  app.fail_port_call = c.fail_port_call;
  app.fail_rtp_call = c.fail_rtp_call;
  zlqtc_codec_request_t request = c.request(&app);
  zlqtc_codec_reply_t reply{};
  EXPECT_EQ(zlqtc_create_transcoding_session(&request, &reply, 0), 1);
  EXPECT_EQ(reply.result, c.result);
  EXPECT_TRUE(log.Contains(ZLQTC_LOGLEVEL_ERROR, "zlq_get_available_rtp_session_ctx failed !\n"));
  EXPECT_TRUE(fake.sent().empty());
  EXPECT_EQ(app.Calls(), c.calls);
  EXPECT_EQ(app.Outstanding(), 0u);
  EXPECT_TRUE(PortsAllFree(Module(1)));
  EXPECT_EQ(Module(1).current_sessions.load(), 0u);
  EXPECT_EQ(zlqtc_all_free_sanity_check(), 0);
}

// The first four rows are refused before any callback runs, hence their empty call lists. In the
// later ones side A is complete before side B starts, so a failure on side B must also destroy
// 40000. RtpB shows both ways back: 40000 has an endpoint and is destroyed, 40002 has only its
// port and is released.
INSTANTIATE_TEST_SUITE_P(
    Reasons, AllocationFailure,
    ::testing::Values(
        AllocationCase{"NoUserPointer", [](void*) { return Valid(nullptr); }, -1, -1, 7, {}},
        AllocationCase{"OddPacketTime",
                       [](void* a) {
                         auto r = Valid(a);
                         r.b.ms = 25;
                         return r;
                       },
                       -1,
                       -1,
                       7,
                       {}},
        AllocationCase{"CodecAWithoutProfile",
                       [](void* a) {
                         auto r = Valid(a);
                         // A codec without a profile is reported by side: 8 when it is on leg A, 9
                         // when it is on leg B.
                         r.a.codec_id = ZLQTC_CODEC_G726_16;
                         return r;
                       },
                       -1,
                       -1,
                       8,
                       {}},
        AllocationCase{"CodecBWithoutProfile",
                       [](void* a) {
                         auto r = Valid(a);
                         r.b.codec_id = ZLQTC_CODEC_SIREN7_48;
                         return r;
                       },
                       -1,
                       -1,
                       9,
                       {}},
        AllocationCase{"PortA", Valid, 0, -1, 11, {"port fail"}},
        AllocationCase{"PortB",
                       Valid,
                       1,
                       -1,
                       11,
                       {"port 40000 on 167772417", "rtp 40000 to 20002", "port fail", "destroy 40000"}},
        AllocationCase{"RtpA", Valid, -1, 0, 12, {"port 40000 on 167772417", "rtp fail", "release 40000"}},
        AllocationCase{"RtpB",
                       Valid,
                       -1,
                       1,
                       12,
                       {"port 40000 on 167772417", "rtp 40000 to 20002", "port 40002 on 167772417",
                        "rtp fail", "destroy 40000", "release 40002"}}),
    [](const ::testing::TestParamInfo<AllocationCase>& info) { return std::string(info.param.name); });

TEST_F(SessionCreate, NoFreeSlotIsAllChannelsBusy) {
  AddModules(1);
  tOCTVOCSAMPLES_APP_CTX& module = Module(1);
  // Slots are numbered from 1 to kZlqMaxSessions inclusive, so both loops start at 1. Any state
  // other than free keeps a slot from being chosen, and no real sessions are needed to fill the
  // module.
  for (std::uint32_t i = 1; i <= kZlqMaxSessions; ++i) module.rtp_session_idx[i].init = kZlqSlotShared;
  zlqtc_codec_request_t request = PcmuToG729();
  zlqtc_codec_reply_t reply{};
  EXPECT_EQ(zlqtc_create_transcoding_session(&request, &reply, 0), 1);
  EXPECT_EQ(reply.result, ZLTC_ERROR_ALL_CHANNELS_BUSY);
  // The slot is looked for before any port is requested, so a full module costs the application no
  // callback.
  EXPECT_TRUE(app.Calls().empty());
  EXPECT_EQ(module.current_sessions.load(), 0u);
  // The marks were set by hand with no session behind them, so they are taken off by hand before
  // the fixture frees the module.
  for (std::uint32_t i = 1; i <= kZlqMaxSessions; ++i) module.rtp_session_idx[i].init = kZlqSlotFree;
}

TEST_F(SessionCreate, CapacityAnswerTakesTheModuleOutUntilOneMoreSessionIsFreed) {
  AddModules(1);
  tOCTVOCSAMPLES_APP_CTX& module = Module(1);
  const zlqtc_codec_reply_t first = Create(PcmuToG729());

  fake.SucceedTo(TO);  // side A of the second session
  // Side B fails with the module full while two sessions are counted, the first one and the one
  // being made. That count becomes the limit, and undoing the attempt lowers both numbers to 1.
  fake.FailTo(TO, cOCTVC1_VSPMP_VOC_RC_TERM_MAX_OPEN_REACHED);
  zlqtc_codec_request_t request = Request(ZLQTC_CODEC_PCMA, 20, ZLQTC_CODEC_G722, 20);
  zlqtc_codec_reply_t reply{};
  EXPECT_EQ(zlqtc_create_transcoding_session(&request, &reply, 0), 1);
  EXPECT_EQ(reply.result, ZLTC_ERROR_FAILED_TO_CREATE_RTP_SESSION);
  EXPECT_EQ(module.session_limit.load(), 1) << "set to 2, lowered by the failed creation's own teardown";
  EXPECT_EQ(module.current_sessions.load(), 1u);

  // With the limit at 1 and one session in use, the only module is passed over, so the answer
  // changes from a failed creation to busy.
  EXPECT_EQ(zlqtc_create_transcoding_session(&request, &reply, 0), 1);
  EXPECT_EQ(reply.result, ZLTC_ERROR_ALL_CHANNELS_BUSY);
  EXPECT_TRUE(log.Contains(ZLQTC_LOGLEVEL_ERROR, "ZLQTC: failed all channels busy: start_module=0!\n"));

  // Releasing a session lowers the limit along with the count. At 0 the limit no longer applies,
  // and the same request succeeds on the module again.
  EXPECT_EQ(Free(first.codec_rtp_session_idx), 0);
  EXPECT_EQ(module.session_limit.load(), 0);
  EXPECT_TRUE(log.Contains(ZLQTC_LOGLEVEL_INFO,
                           "[00-1a-2b-3c-4d-01] Zelqora Transcoding Module Session Limit Removed\n"));
  const zlqtc_codec_reply_t again = Create(request);
  EXPECT_EQ(Free(again.codec_rtp_session_idx), 0);
  EXPECT_EQ(fake.LiveObjects(), 0u);
}

TEST_F(SessionCreate, FatalAnswerTakesTheModuleOutForGood) {
  AddModules(1);
  tOCTVOCSAMPLES_APP_CTX& module = Module(1);
  // The first attempt reports an ordinary creation failure and still closes what it had opened.
  // The fatal mark shows its effect only on the second attempt, which finds no module to use.
  fake.FailTo(RO, cOCTVC1_VSPMP_VOC_RC_MSG_VSP_CMD_TIMEOUT_FATAL_ERROR);
  zlqtc_codec_request_t request = PcmuToG729();
  zlqtc_codec_reply_t reply{};
  EXPECT_EQ(zlqtc_create_transcoding_session(&request, &reply, 0), 1);
  EXPECT_EQ(reply.result, ZLTC_ERROR_FAILED_TO_CREATE_RTP_SESSION);
  EXPECT_EQ(module.fatal.load(), 1);
  EXPECT_EQ(fake.LiveObjects(), 0u);
  EXPECT_EQ(zlqtc_create_transcoding_session(&request, &reply, 0), 1);
  EXPECT_EQ(reply.result, ZLTC_ERROR_ALL_CHANNELS_BUSY);
  // Unlike the session limit, this mark is not lowered by undoing the failed creation, nor by the
  // refused attempt after it.
  EXPECT_EQ(module.fatal.load(), 1);
}

TEST_F(SessionCreate, ServerModeSharesNothingAndCallsNoCallback) {
  AddModules(1);
  g_init.operation_mode = ZLQTC_MODE_SOAP_SERVER;
  zlqtc_codec_request_t request = PcmuToG729();
  // Library mode refuses a null user pointer with result 7. Here it is accepted, since no callback
  // needs it, and the host ports come from the request instead.
  request.usr_priv = nullptr;
  request.a.host_udp_port = 50000;
  request.b.host_udp_port = 50002;
  const zlqtc_codec_reply_t first = Create(request);
  EXPECT_EQ(first.a.host_udp_port, 50000u) << "the client's port travels back";
  EXPECT_EQ(first.tx_fd, nullptr);
  // The same codecs with the legs swapped and the same default tag. Distinct ids and a count of 2
  // show that the second request got a slot of its own.
  zlqtc_codec_request_t reverse = G729ToPcmu();
  reverse.usr_priv = nullptr;
  const zlqtc_codec_reply_t second = Create(reverse);
  EXPECT_NE(second.codec_rtp_session_idx, first.codec_rtp_session_idx);
  EXPECT_EQ(Module(1).current_sessions.load(), 2u);
  EXPECT_TRUE(app.Calls().empty());
  EXPECT_EQ(Free(first.codec_rtp_session_idx), 0);
  EXPECT_EQ(Free(second.codec_rtp_session_idx), 0);
  EXPECT_EQ(fake.LiveObjects(), 0u);
}

}  // namespace
