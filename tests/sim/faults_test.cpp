// Injected faults: return codes, lost answers, delays, rejects, short
// answers, and how long each lasts.
#include <chrono>

#include "testsupport/sim_fixture.h"

namespace simtest {
namespace {

using octvc1::DefaultImage;

// Sets faults through control requests, then sends ordinary commands and checks both what the host
// receives and what the module did. The two can differ: an injected return code, drop or reject
// leaves the command undone, while a delay carries it out and holds back only the answer. Faults
// are matched by module and command, and last for a given number of times or until cleared. The
// tests therefore look at state_ as well as at the reply.
class Faults : public ModulesInMemory {
 protected:
  tOCTVC1_VSPMP_VOC_MSG_TERM_OPEN_CMD TermOpen() {
    auto cmd = DefaultImage<tOCTVC1_VSPMP_VOC_MSG_TERM_OPEN_CMD>();
    cmd.aulAllowedVocoders[0] |= 1u << cmd.ulTxVocoderType;
    return cmd;
  }
  std::string Set(const std::string& request) {
    std::string reply = Control(request);
    EXPECT_EQ(reply, "ok\n") << request;
    return reply;
  }
};

TEST_F(Faults, ReturnCodesReachTheHostAndChangeNothing) {
  struct Case {
    const char* code;
    uint32_t value;
  };
  const Case cases[] = {
      {"cOCTVC1_VSPMP_VOC_RC_TERM_MAX_OPEN_REACHED", cOCTVC1_VSPMP_VOC_RC_TERM_MAX_OPEN_REACHED},
      {"cOCTVC1_VSPMP_VOC_RC_MSG_VSP_CMD_TIMEOUT_FATAL_ERROR",
       cOCTVC1_VSPMP_VOC_RC_MSG_VSP_CMD_TIMEOUT_FATAL_ERROR},
      {"0x0A040104", cOCTVC1_NET_RC_RTP_SESSION_OPEN_MAX_REACHED},
  };
  for (const Case& c : cases) {
    // The code may be given by name or as a hexadecimal number; the last case uses the number.
    Set(std::string("fault 0 VSPMP_VOC_MSG_TERM_OPEN rc ") + c.code + " times 1");
    std::optional<Reply> r = Exec(TermOpen());
    ASSERT_TRUE(r && r->IsResponse()) << c.code;
    EXPECT_EQ(r->view.msg.ulReturnCode, c.value);
    // An answer with an error code is the bare message header, without the command's own fields.
    EXPECT_EQ(r->MsgLen(), sizeof(tOCTVC1_MSG_HEADER));
    EXPECT_EQ(state_.modules[0].terms.size(), 0u);
  }
  Ok(TermOpen());  // each fault was for one time only
}

TEST_F(Faults, FaultsApplyPerModuleAndPerCommand) {
  Set("fault 1 * rc 0x0A000005");
  Set("fault * 0x00110021 drop");
  // Neither fault matches here: the first is for module 1, the second for a different command.
  EXPECT_EQ(Rc(DefaultImage<tOCTVC1_MAIN_MSG_MODULE_GET_VERSION_CMD>(), 0), 0u);
  EXPECT_FALSE(Exec(DefaultImage<tOCTVC1_MAIN_MSG_REGISTER_READ_CMD>(), 0).has_value());
  // Module 1 has had no command yet, so its numbering starts at 0 and does not carry on from
  // module 0's.
  next_tid_ = 0;
  EXPECT_EQ(Rc(DefaultImage<tOCTVC1_MAIN_MSG_REGISTER_READ_CMD>(), 1),
            0x0A000005u);  // the module's own fault wins
  EXPECT_EQ(Rc(DefaultImage<tOCTVC1_MAIN_MSG_MODULE_GET_VERSION_CMD>(), 1), 0x0A000005u);
  Set("fault-clear 1");
  EXPECT_EQ(Rc(DefaultImage<tOCTVC1_MAIN_MSG_MODULE_GET_VERSION_CMD>(), 1), 0u);
  // Clearing module 1 leaves the fault set for all modules. It has been used once and still reads
  // -1, the value of a fault without a limit.
  EXPECT_EQ(Control("faults"), "fault * 0x00110021 drop 0 times -1\nok\n");
}

TEST_F(Faults, ALostAnswerStillUsesUpItsTransaction) {
  Set("fault 0 * drop times 1");
  EXPECT_FALSE(Exec(TermOpen()).has_value());
  EXPECT_EQ(state_.modules[0].terms.size(), 0u);
  std::optional<Reply> r = Exec(TermOpen());  // the next transaction id is in order
  ASSERT_TRUE(r && r->IsResponse());
  EXPECT_NE(Control("log 2").find("dropped"), std::string::npos);
}

TEST_F(Faults, AnInjectedRejectAsksForTheSameCommandAgain) {
  Set("fault 0 VSPMP_VOC_MSG_TERM_OPEN reject times 1");
  Ok(DefaultImage<tOCTVC1_MAIN_MSG_REGISTER_READ_CMD>());  // tid 0
  std::optional<Reply> r = Exec(TermOpen());               // tid 1
  ASSERT_TRUE(r && r->IsReject());
  // The expected id equals the id just sent, unlike a real gap, where the module names an earlier
  // one.
  EXPECT_EQ(r->view.reject_expected_tid, 1u);
  EXPECT_EQ(r->view.msg.ulTransactionId, 1u);
  EXPECT_EQ(state_.modules[0].terms.size(), 0u);

  // The packet API re-sends it with its next id and the R flag.
  std::vector<Reply> again = Feed(CommandFrame(TermOpen(), ModMac(0), Stamp{0x00010000, 2, true}));
  ASSERT_EQ(again.size(), 1u);
  EXPECT_TRUE(again[0].IsResponse());
  EXPECT_EQ(again[0].view.msg.ulTransactionId, 2u);
  EXPECT_EQ(state_.modules[0].terms.size(), 1u);
}

TEST_F(Faults, AShortAnswerIsCutButKeepsItsHeader) {
  Set("fault 0 MAIN_MSG_OCT1010_INFO short 100");
  std::optional<Reply> r = Exec(DefaultImage<tOCTVC1_MAIN_MSG_OCT1010_INFO_CMD>());
  ASSERT_TRUE(r && r->IsResponse());
  EXPECT_EQ(r->view.msg.ulLength, 100u);
  // The frame really ends where the length field says; the field is not merely lowered over a full
  // answer.
  EXPECT_EQ(r->view.BytesFrom(r->view.msg_offset), 100u);
  EXPECT_EQ(r->view.msg.ulReturnCode, 0u);

  Set("fault 0 MAIN_MSG_OCT1010_INFO short 3");
  r = Exec(DefaultImage<tOCTVC1_MAIN_MSG_OCT1010_INFO_CMD>());
  ASSERT_TRUE(r && r->IsResponse());
  // A cut to 3 bytes would split the header, so the answer is held at header size. The newer
  // request takes effect although the first was not cleared.
  EXPECT_EQ(r->view.msg.ulLength, sizeof(tOCTVC1_MSG_HEADER));
}

TEST_F(Faults, ADelayedAnswerLeavesWhenItsTimeComes) {
  Set("fault 0 * delay 5000");
  EXPECT_FALSE(Exec(TermOpen()).has_value());
  EXPECT_EQ(state_.modules[0].terms.size(), 1u);  // done, only the answer waits
  state_.timers.RunDue(dspsim::TimerQueue::Clock::now());
  EXPECT_TRUE(sent_.empty());
  // Six seconds ahead is past the 5000 ms delay, so the waiting answer goes out without any real
  // waiting.
  state_.timers.RunDue(dspsim::TimerQueue::Clock::now() + std::chrono::seconds(6));
  ASSERT_EQ(sent_.size(), 1u);
  Reply r = Parse(sent_[0]);
  EXPECT_TRUE(r.IsResponse());
  EXPECT_EQ(r.view.msg.ulTransactionId, 0u);
  EXPECT_NE(r.As<tOCTVC1_VSPMP_VOC_MSG_TERM_OPEN_RSP>().hTerm.aulHandle[0], 0xFFFFFFFFu);
}

TEST_F(Faults, BadFaultRequestsAreRefused) {
  const char* bad[] = {
      "fault 7 * drop",                     // no such module
      "fault 0 NO_SUCH_COMMAND drop",       //
      "fault 0 * rc cOCTVC1_NO_SUCH_CODE",  //
      "fault 0 * delay",                    // missing value
      "fault 0 * explode",                  //
      "fault 0 * drop times 0",             //
      "fault 0 * drop twice",               //
  };
  // Searching backwards from position 0 can match only at the start, so this tests that the reply
  // begins with the error word.
  for (const char* request : bad) EXPECT_EQ(Control(request).rfind("err ", 0), 0u) << request;
  // A refused request must not leave a partly read fault behind, even where its first words were
  // valid.
  EXPECT_EQ(state_.faults.size(), 0u);
}

}  // namespace
}  // namespace simtest
