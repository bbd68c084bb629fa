// The emulated modules' answers: discovery, object tables, transaction order,
// reset, and frames they cannot read.
#include <functional>
#include <set>

#include "testsupport/sim_fixture.h"

namespace simtest {
namespace {

using octvc1::DefaultImage;

// Feeds complete Ethernet frames to the emulated modules in memory and checks the frames that come
// back. A default command image is framed with a destination address and a stamp of session id,
// transaction id, resync flag and user info; Feed then returns the parsed replies. Tests about
// addressing, ordering or damage build frames themselves, while those about objects go through Ok,
// Rc and Exec. The Tables fixture adds helpers that pass handles from one open command to the
// next, so its objects must be built from the link upwards.
class Dispatch : public ModulesInMemory {};

TEST_F(Dispatch, DiscoveryIsAnsweredFromEveryCabledPort) {
  ASSERT_NE(Control("set 1 cable 1 down"), "");
  Stamp stamp{0x52000000, 0, true, 0xCAFEF00D};
  std::vector<Reply> replies =
      Feed(CommandFrame(DefaultImage<tOCTVC1_MAIN_MSG_OCT1010_INFO_CMD>(), kBroadcastMac, stamp));

  // Two modules with two ports each would give four answers; the cable pulled above leaves three.
  ASSERT_EQ(replies.size(), 3u);
  std::set<Mac> from;
  for (const Reply& r : replies) {
    ASSERT_TRUE(r.IsResponse());
    EXPECT_EQ(r.view.msg.ulReturnCode, 0u);
    EXPECT_EQ(r.MsgLen(), sizeof(tOCTVC1_MAIN_MSG_OCT1010_INFO_RSP));
    EXPECT_EQ(r.view.msg.ulSessionId, 0x52000000u);
    EXPECT_EQ(r.view.msg.ulUserInfo, 0xCAFEF00Du);
    EXPECT_EQ(r.view.ctl.ulDestFifoId, cOCTVC1_HOST_FIFO_ID);
    EXPECT_EQ(r.view.MsgCmdId(), cOCTVC1_MAIN_MSG_OCT1010_INFO_CID);
    Mac to{};
    // An Ethernet frame starts with its destination address, so these six bytes tell whom the
    // answer is for.
    std::memcpy(to.data(), r.frame.data(), 6);
    EXPECT_EQ(to, kHostMac);
    auto info = r.As<tOCTVC1_MAIN_MSG_OCT1010_INFO_RSP>();
    // The fifth address byte is the module number plus one: an answer from 02:5a:51:4d:02:00 gives
    // 2 - 1, module 1.
    unsigned module = r.From()[4] - 1;
    // Each answer lists both ports of its module, including the port of module 1 whose cable is
    // down.
    for (unsigned p = 0; p < 2; ++p)
      EXPECT_EQ(0, std::memcmp(info.aMacAddress[p].abyMacAddress, ModMac(module, p).data(), 6));
    from.insert(r.From());
  }
  // A set makes the order of the answers irrelevant, and three distinct members show that no port
  // answered twice.
  EXPECT_EQ(from, (std::set<Mac>{ModMac(0, 0), ModMac(0, 1), ModMac(1, 0)}));
}

TEST_F(Dispatch, AnUnpluggedPortAndOtherMacsHearNothing) {
  Control("set 0 cable 1 down");
  Stamp stamp{0x00010000, 0, true};
  auto info = DefaultImage<tOCTVC1_MAIN_MSG_OCT1010_INFO_CMD>();
  EXPECT_TRUE(Feed(CommandFrame(info, ModMac(0, 1), stamp)).empty());
  EXPECT_TRUE(Feed(CommandFrame(info, Mac{{0x02, 9, 9, 9, 9, 9}}, stamp)).empty());
  EXPECT_EQ(Feed(CommandFrame(info, ModMac(0, 0), stamp)).size(), 1u);
  // Three frames were fed in. The one to the unplugged port counts although it got no answer.
  EXPECT_EQ(state_.stats.frames, 2u);  // the stranger's frame is not ours to count
}

// Opens on module 0 what a transcoding session needs, as the library does.
struct SessionSide {
  tOCTVC1_HANDLE link, host, term_a, term_b, rtp_a, rtp_b;
  // Only this side's member id is kept, because the teardown test deactivates this member
  // explicitly and lets the other go with its RTP session.
  uint32_t member_a;
};

class Tables : public Dispatch {
 protected:
  tOCTVC1_HANDLE OpenTerm() {
    auto cmd = DefaultImage<tOCTVC1_VSPMP_VOC_MSG_TERM_OPEN_CMD>();
    // Adds the transmit vocoder's own bit to the first word of the mask, keeping the default bits;
    // type 3, say, would add 0x8. One word has room for types 0 to 31 only.
    cmd.aulAllowedVocoders[0] |= 1u << cmd.ulTxVocoderType;
    return Ok(cmd).hTerm;
  }
  tOCTVC1_HANDLE OpenRtp(const tOCTVC1_HANDLE& host) {
    auto cmd = DefaultImage<tOCTVC1_NET_MSG_RTP_SESSION_OPEN_CMD>();
    cmd.hLocalHost = host;
    return Ok(cmd).hRtpSession;
  }
  // Returns the command without sending it, so that a test can expect either success or a
  // particular refusal from it.
  tOCTVC1_NET_MSG_RTP_SESSION_ACTIVATE_MEMBER_CMD Member(const tOCTVC1_HANDLE& rtp,
                                                         const tOCTVC1_HANDLE& term) {
    auto cmd = DefaultImage<tOCTVC1_NET_MSG_RTP_SESSION_ACTIVATE_MEMBER_CMD>();
    cmd.hRtpSession = rtp;
    cmd.hTerm = term;
    cmd.ulLocalUdpPortRtp = 20000;
    cmd.ulLocalUdpPortRtcp = 20001;
    cmd.RemoteUdpAddressRtp.IpAddress.aulIpAddress[0] = 0x0A4D0001;
    return cmd;
  }
  // Each step needs handles from earlier ones: the link carries the gateway and the host, the host
  // carries both RTP sessions, and each member ties one RTP session to one termination. Connecting
  // the two terminations comes last and joins the sides.
  SessionSide Build() {
    SessionSide s{};
    auto link = DefaultImage<tOCTVC1_NET_MSG_ETH_LINK_OPEN_CMD>();
    s.link = Ok(link).hEthLink;
    auto gw = DefaultImage<tOCTVC1_NET_MSG_LINK_ADD_GATEWAY_CMD>();
    gw.hLink = s.link;
    gw.IpAddress.aulIpAddress[0] = 0x0A4D00FE;
    Ok(gw);
    auto host = DefaultImage<tOCTVC1_NET_MSG_LOCAL_HOST_OPEN_CMD>();
    host.hLink = s.link;
    host.IpAddress.aulIpAddress[0] = 0x0A4D0064;
    s.host = Ok(host).hLocalHost;
    s.term_a = OpenTerm();
    s.term_b = OpenTerm();
    s.rtp_a = OpenRtp(s.host);
    s.rtp_b = OpenRtp(s.host);
    s.member_a = Ok(Member(s.rtp_a, s.term_a)).ulLocalMemberId;
    Ok(Member(s.rtp_b, s.term_b));
    auto connect = DefaultImage<tOCTVC1_VSPMP_VOC_MSG_TERM_CONNECT_CMD>();
    connect.hTermFirst = s.term_a;
    connect.hTermSecond = s.term_b;
    Ok(connect);
    return s;
  }
  std::string Counts() { return Control("count 0"); }
};

TEST_F(Tables, ASessionsObjectsAreCountedAndRefuseToCloseWhileInUse) {
  SessionSide s = Build();
  EXPECT_EQ(Counts(),
            "links 1\ngateways 1\nhosts 1\nforwarders 0\nterms 2\nrtp-sessions 2\nmembers 2\nopen-files "
            "0\nfiles 0\n"
            "sessions 1\nresets 0\nok\n");
  EXPECT_NE(s.term_a.aulHandle[0], 0xFFFFFFFFu);
  EXPECT_FALSE(dspsim::SameHandle(s.term_a, s.term_b));

  auto close_host = DefaultImage<tOCTVC1_NET_MSG_LOCAL_HOST_CLOSE_CMD>();
  close_host.hLocalHost = s.host;
  // The host is still used by two RTP sessions. This refusal and those that follow must leave
  // everything in place, since the teardown below closes the same objects with the same commands.
  EXPECT_EQ(Rc(close_host), cOCTVC1_NET_RC_LOCAL_HOST_ACTIVE_DEPENDENCIES);
  auto close_term = DefaultImage<tOCTVC1_VSPMP_VOC_MSG_TERM_CLOSE_CMD>();
  close_term.hTerm = s.term_a;
  EXPECT_EQ(Rc(close_term), cOCTVC1_VSPMP_VOC_RC_TERM_CLOSE_PART_OF_RTP_SESSION);
  // term_a already belongs to the first RTP session, so the second one cannot take it as well.
  EXPECT_EQ(Rc(Member(s.rtp_b, s.term_a)), cOCTVC1_NET_RC_RTP_MEMBER_DSP_TERM_IN_USE);
  auto connect = DefaultImage<tOCTVC1_VSPMP_VOC_MSG_TERM_CONNECT_CMD>();
  connect.hTermFirst = s.term_a;
  connect.hTermSecond = s.term_b;
  EXPECT_EQ(Rc(connect), cOCTVC1_VSPMP_VOC_RC_TERM_CNCT_ALREADY_CONNECTED);

  // Torn down in the library's order, everything goes.
  auto deactivate = DefaultImage<tOCTVC1_NET_MSG_RTP_SESSION_DEACTIVATE_MEMBER_CMD>();
  deactivate.hRtpSession = s.rtp_a;
  deactivate.ulLocalMemberId = s.member_a;
  Ok(deactivate);
  auto close_rtp = DefaultImage<tOCTVC1_NET_MSG_RTP_SESSION_CLOSE_CMD>();
  close_rtp.hRtpSession = s.rtp_a;
  Ok(close_rtp);
  // The same command that was refused above now succeeds, because the termination's RTP session is
  // gone. Its connection to term_b does not hold it back.
  Ok(close_term);
  // The second member is never deactivated. Closing its RTP session releases it, as the successful
  // close of term_b afterwards shows.
  close_rtp.hRtpSession = s.rtp_b;
  Ok(close_rtp);
  close_term.hTerm = s.term_b;
  Ok(close_term);
  Ok(close_host);
  // The sizes are unsigned and cannot cancel out, so a sum of zero means that each table is empty.
  EXPECT_EQ(
      state_.modules[0].terms.size() + state_.modules[0].rtp_sessions.size() + state_.modules[0].hosts.size(),
      0u);
}

TEST_F(Tables, ClosingWhatDoesNotExistFails) {
  SessionSide s = Build();
  tOCTVC1_HANDLE gone = s.term_a;
  gone.aulHandle[0] += 100;  // never handed out
  struct Case {
    const char* what;
    std::function<uint32_t()> run;
    uint32_t rc;
  };
  const Case cases[] = {
      {"term",
       [&] {
         auto c = DefaultImage<tOCTVC1_VSPMP_VOC_MSG_TERM_CLOSE_CMD>();
         c.hTerm = gone;
         return Rc(c);
       },
       cOCTVC1_GENERIC_RC_HANDLE_INVALID},
      {"term by a session's handle",
       [&] {
         auto c = DefaultImage<tOCTVC1_VSPMP_VOC_MSG_TERM_CLOSE_CMD>();
         // This handle is live but names an object of another kind, so it must not be taken for a
         // termination.
         c.hTerm = s.rtp_a;
         return Rc(c);
       },
       cOCTVC1_GENERIC_RC_HANDLE_INVALID},
      {"rtp session",
       [&] {
         auto c = DefaultImage<tOCTVC1_NET_MSG_RTP_SESSION_CLOSE_CMD>();
         c.hRtpSession = s.term_a;
         return Rc(c);
       },
       cOCTVC1_GENERIC_RC_HANDLE_INVALID},
      {"member",
       [&] {
         auto c = DefaultImage<tOCTVC1_NET_MSG_RTP_SESSION_DEACTIVATE_MEMBER_CMD>();
         c.hRtpSession = s.rtp_a;
         // The RTP session exists and only the member id is wrong, which gives a code of its own
         // instead of the one for invalid handles.
         c.ulLocalMemberId = s.member_a + 50;
         return Rc(c);
       },
       cOCTVC1_NET_RC_RTP_SESSION_MEMBER_ID},
      {"host",
       [&] {
         auto c = DefaultImage<tOCTVC1_NET_MSG_LOCAL_HOST_CLOSE_CMD>();
         c.hLocalHost = s.link;
         return Rc(c);
       },
       cOCTVC1_NET_RC_LOCAL_HOST_NOT_FOUND},
      {"forwarder",
       [&] {
         auto c = DefaultImage<tOCTVC1_CPP_MSG_FORWARD_CLOSE_CMD>();
         c.hForward = s.host;
         return Rc(c);
       },
       cOCTVC1_GENERIC_RC_HANDLE_INVALID},
      {"link",
       [&] {
         auto c = DefaultImage<tOCTVC1_NET_MSG_ETH_LINK_CLOSE_CMD>();
         c.hEthLink = s.host;
         return Rc(c);
       },
       cOCTVC1_GENERIC_RC_HANDLE_INVALID},
      {"gateway",
       [&] {
         auto c = DefaultImage<tOCTVC1_NET_MSG_LINK_REMOVE_GATEWAY_CMD>();
         c.hLink = s.link;
         c.IpAddress.aulIpAddress[0] = 0x01020304;
         return Rc(c);
       },
       cOCTVC1_NET_RC_GATEWAY_NOT_FOUND},
      {"file",
       [&] {
         auto c = DefaultImage<tOCTVC1_MAIN_MSG_FILE_CLOSE_CMD>();
         c.hFile = 0x46000099;
         return Rc(c);
       },
       cOCTVC1_MAIN_RC_FILE_ALREADY_CLOSED},
      {"second link on a port", [&] { return Rc(DefaultImage<tOCTVC1_NET_MSG_ETH_LINK_OPEN_CMD>()); },
       cOCTVC1_NET_RC_ETH_LINK_ETH_PORT_ALREADY_ACTIVE},
  };
  // Building the table only stores the closures. They run in the loop below, so this snapshot
  // precedes every failing command, and the comparison after the loop shows that none of them
  // changed anything.
  std::string before = Counts();
  for (const Case& c : cases) EXPECT_EQ(c.run(), c.rc) << c.what;
  EXPECT_EQ(Counts(), before);
}

TEST_F(Tables, TerminationCapacityAnswersTheCapacityCode) {
  // With the limit at 1, the first open succeeds and the second is the one refused.
  Control("set 0 max-terms 1");
  OpenTerm();
  auto cmd = DefaultImage<tOCTVC1_VSPMP_VOC_MSG_TERM_OPEN_CMD>();
  cmd.aulAllowedVocoders[0] |= 1u << cmd.ulTxVocoderType;
  EXPECT_EQ(Rc(cmd), cOCTVC1_VSPMP_VOC_RC_TERM_MAX_OPEN_REACHED);
}

TEST_F(Tables, ResetDropsEveryObjectAndSendsNoResponse) {
  Build();
  // An empty result is the expected outcome here, so the reset's effect has to be read from the
  // counts.
  std::optional<Reply> r = Exec(DefaultImage<tOCTVC1_MAIN_MSG_OCT1010_RESET_CMD>());
  EXPECT_FALSE(r.has_value());
  EXPECT_EQ(Counts(),
            "links 0\ngateways 0\nhosts 0\nforwarders 0\nterms 0\nrtp-sessions 0\nmembers 0\nopen-files "
            "0\nfiles 0\n"
            "sessions 0\nresets 1\nok\n");
  // The command log outlives the reset and still holds the entry for it.
  EXPECT_NE(Control("log 1").find("no-response"), std::string::npos);
}

TEST_F(Dispatch, OutOfOrderTransactionsAreRejectedUntilTheSessionResyncs) {
  auto cmd = DefaultImage<tOCTVC1_MAIN_MSG_REGISTER_READ_CMD>();
  // Sets the transaction id and resync flag by hand, so the test can leave gaps that consecutive
  // numbering would not produce.
  auto send = [&](uint32_t tid, bool resync) {
    return Feed(CommandFrame(cmd, ModMac(0), Stamp{0x00020100, tid, resync}));
  };
  ASSERT_EQ(send(0, true).size(), 1u);
  ASSERT_EQ(send(1, false).size(), 1u);

  std::vector<Reply> r = send(4, false);  // 2 and 3 went missing
  ASSERT_EQ(r.size(), 1u);
  ASSERT_TRUE(r[0].IsReject());
  // Ids 0 and 1 were accepted, so the module waits for 2 while the reject also carries the id 4
  // that it refused.
  EXPECT_EQ(r[0].view.reject_expected_tid, 2u);
  EXPECT_EQ(r[0].view.msg.ulTransactionId, 4u);
  EXPECT_EQ(r[0].view.reject_cmd_id, cOCTVC1_MAIN_MSG_REGISTER_READ_CID);
  EXPECT_EQ(r[0].view.msg.ulSessionId, 0x00020100u);
  EXPECT_EQ(r[0].MsgLen(), 32u);

  // Rejecting 4 did not move the expected id on to 5; the module still waits for 2.
  EXPECT_TRUE(send(5, false)[0].IsReject());  // still out of order
  Mac other_host{{0x02, 0, 0, 0, 0, 0x09}};   // its own numbering of the same session id
  // Order is tracked per host as well as per session id: 9 is accepted as this host's first id
  // even without the resync flag.
  EXPECT_TRUE(Feed(CommandFrame(cmd, ModMac(0), Stamp{0x00020100, 9, false}, other_host))[0].IsResponse());
  // The id refused a moment ago is accepted once the flag is set, and counting goes on from it, so
  // 6 is next.
  r = send(5, true);  // the host's re-send
  ASSERT_TRUE(r[0].IsResponse());
  EXPECT_TRUE(send(6, false)[0].IsResponse());
  EXPECT_EQ(state_.stats.rejects, 2u);
}

TEST_F(Dispatch, MalformedFramesAreCountedAndIgnored) {
  Bytes good =
      CommandFrame(DefaultImage<tOCTVC1_MAIN_MSG_REGISTER_READ_CMD>(), ModMac(0), Stamp{0x00010000, 0, true});
  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
  };
  const Case cases[] = {
      {"cut inside the message header", [](Bytes& f) { f.resize(40); }},
      {"cut after the addresses", [](Bytes& f) { f.resize(15); }},
      {"cut right after the ethertype", [](Bytes& f) { f.resize(14); }},
      {"control-protocol bits set", [](Bytes& f) { f[16] |= 0x08; }},
      {"message length below a header", [](Bytes& f) { octvc1::StoreBe32(f.data() + 30, 8); }},
      {"OCTPKT length shorter than the headers", [](Bytes& f) { octvc1::StoreBe32(f.data() + 14, 20); }},
      {"forwarded mark with nothing behind it",
       [](Bytes& f) {
         // Byte 14 is the first one after two six-byte addresses and the two-byte type. Cutting at
         // 30 leaves 16 bytes from there on.
         f[14] = 0x12;
         f.resize(30);
       }},
  };
  for (const Case& c : cases) {
    // Each case damages a fresh copy, so that only one defect is present at a time.
    Bytes f = good;
    c.damage(f);
    EXPECT_TRUE(Feed(f).empty()) << c.what;
  }
  // Each damaged frame is counted exactly once, however early its parsing stopped.
  EXPECT_EQ(state_.stats.malformed, std::size(cases));

  // A command shorter than its structure is answered with the length code.
  Bytes cut = CommandFrame(DefaultImage<tOCTVC1_VSPMP_VOC_MSG_TERM_OPEN_CMD>(), ModMac(0),
                           Stamp{0x00010000, 0, true});
  // A length of 28 is enough for the message header, so the frame is not malformed, but it falls
  // short of this command's structure. The module can therefore still answer, and does so with 24
  // bytes.
  octvc1::StoreBe32(cut.data() + 30, 28);
  std::vector<Reply> r = Feed(cut);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].view.msg.ulReturnCode, cOCTVC1_GENERIC_RC_API_INVALID_CMD_LENGTH);
  EXPECT_EQ(r[0].MsgLen(), 24u);
}

TEST_F(Dispatch, UnknownCommandIdIsRefusedByTheModule) {
  auto cmd = DefaultImage<tOCTVC1_MAIN_MSG_REGISTER_READ_CMD>();
  cmd.Header.ul_Type_R_CmdId = 0x00110077;
  std::optional<Reply> r = Exec(cmd);
  ASSERT_TRUE(r && r->IsResponse());
  EXPECT_EQ(r->view.msg.ulReturnCode, cOCTVC1_GENERIC_RC_API_INVALID_CMD_ID);
  // The refusal repeats the unknown id, so the host can tell which command it belongs to.
  EXPECT_EQ(r->view.MsgCmdId(), 0x00110077u);
}

}  // namespace
}  // namespace simtest
