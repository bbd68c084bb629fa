// The road of every module command: default timeout, round-trip figures,
// session-limit and fatal marking, the typed form's length check, MAC text.
#include <gtest/gtest.h>

#include <string>

#include "cmds/cmd_execute.h"
#include "fake_module.h"
#include "testsupport/log_capture.h"
#include "cmds/module_maint.h"

namespace {

using zlqtest::FakeModule;
using zlqtest::LogCapture;
using zlqtest::TestModule;

// Sends commands through zlqtc_octpktapi_cmd_execute, directly or by way of a real sender, and
// checks what they leave behind. A test scripts the module's answer first, then runs the command,
// then looks at the return code, the counters and flags in the module's context, and the captured
// log. With nothing scripted the fake answers with success. Flags and the longest round trip stay
// in the context between commands, so the order of commands within one test matters.
class CmdExecute : public ::testing::Test {
 protected:
  // Builds a register read in network order and runs it with the given timeout. The parameters are
  // copied out after the call, so a test can see what the call changed in them. pCmd and pRsp in
  // that copy point at locals that are gone once this returns; read only the plain values.
  tOCT_UINT32 ExecuteRegisterRead(tOCT_UINT32 timeout_ms, tOCTVC1_PKT_API_CMD_EXECUTE_PARMS* out = nullptr) {
    auto cmd = octvc1::DefaultImage<tOCTVC1_MAIN_MSG_REGISTER_READ_CMD>();
    octvc1::HostToNet(cmd);
    tOCTVC1_MAIN_MSG_REGISTER_READ_RSP rsp{};
    tOCTVC1_PKT_API_CMD_EXECUTE_PARMS parms{};
    parms.ulCmdTimeoutMs = timeout_ms;
    parms.pCmd = &cmd;
    parms.pRsp = &rsp;
    parms.ulMaxRspLength = sizeof rsp;
    const tOCT_UINT32 rc = zlqtc_octpktapi_cmd_execute(mod.ctx.get(), &parms);
    if (out != nullptr) *out = parms;
    return rc;
  }

  // Declared ahead of the module, so the capture and the fake are destroyed after it.
  LogCapture log;
  FakeModule fake;
  TestModule mod;
};

TEST_F(CmdExecute, ZeroTimeoutBecomesTheDefaultAndTheCallerSeesIt) {
  tOCTVC1_PKT_API_CMD_EXECUTE_PARMS parms{};
  EXPECT_EQ(ExecuteRegisterRead(0, &parms), 0u);
  // The default is written into the caller's own structure, and the fake below sees the same
  // figure on the command that was sent.
  EXPECT_EQ(parms.ulCmdTimeoutMs, 500u);
  EXPECT_EQ(ExecuteRegisterRead(1000, &parms), 0u);
  EXPECT_EQ(parms.ulCmdTimeoutMs, 1000u);
  // The entries are indexed next, so a wrong count has to end the test here.
  ASSERT_EQ(fake.sent().size(), 2u);
  EXPECT_EQ(fake.sent()[0].timeout_ms, 500u);
  EXPECT_EQ(fake.sent()[1].timeout_ms, 1000u);
}

TEST_F(CmdExecute, OnlyANewLongestRoundTripIsLogged) {
  const std::string line = "[00-1a-2b-3c-4d-5e] RoundTripMs = 7 ulExtractTimeMs=0 ulCmdTimeoutMs 500\n";
  // Three successful answers with round trips of 7, 7 and 3 ms are queued, and each command takes
  // the next one.
  for (tOCT_UINT32 rt : {7u, 7u, 3u}) fake.Push({0, {}, {}, rt});
  EXPECT_EQ(ExecuteRegisterRead(0), 0u);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].level, ZLQTC_LOGLEVEL_INFO);
  EXPECT_EQ(log.lines()[0].text, line);

  EXPECT_EQ(ExecuteRegisterRead(0), 0u);  // equal: no new maximum
  EXPECT_EQ(ExecuteRegisterRead(0), 0u);
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(mod.ctx->max_exec_time.load(), 7u);
  // The current figure follows the latest success, 3, while the maximum stays at 7.
  EXPECT_EQ(mod.ctx->current_exec_time.load(), 3u);

  fake.Fail(cOCTVC1_PKT_API_RC_TIMEOUT);  // failures do not count
  EXPECT_EQ(ExecuteRegisterRead(0), cOCTVC1_PKT_API_RC_TIMEOUT);
  EXPECT_EQ(mod.ctx->current_exec_time.load(), 3u);
}

// session_limit holds the value the flag must have afterwards: 2 when the code reports a capacity
// limit, otherwise 0.
struct FlagCase {
  tOCT_UINT32 rc;
  std::uint8_t session_limit;
  std::uint8_t fatal;
  int level;  // 0: nothing logged
  const char* line;
};

// Joins the fixture to a parameter, so each code is tried on a fresh module whose flags are still
// clear.
class CmdExecuteFlags : public CmdExecute, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(CmdExecuteFlags, ReturnCodeMarksTheModule) {
  const FlagCase& c = GetParam();
  // Both log lines quote this count, which is how 12 gets into the expected texts.
  mod.ctx->current_sessions = 12;
  fake.Fail(c.rc);
  EXPECT_EQ(ExecuteRegisterRead(0), c.rc) << "the result is passed on unchanged";
  EXPECT_EQ(mod.ctx->session_limit.load(), c.session_limit);
  EXPECT_EQ(mod.ctx->fatal.load(), c.fatal);
  if (c.level == 0) {
    EXPECT_TRUE(log.lines().empty());
  } else {
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, c.level);
    EXPECT_EQ(log.lines()[0].text, c.line);
  }

  // A second capacity answer sets the flag again; it does not add to it.
  fake.Fail(c.rc);
  // With a capacity code the flag must read 2 again here, not 4.
  ExecuteRegisterRead(0);
  EXPECT_EQ(mod.ctx->session_limit.load(), c.session_limit);
}

// Two different codes mean a full module. The codes 0x8A020001 and 0x0A020001 differ only in the
// top bit, and only the first marks the module fatal. A timeout sets neither flag and logs nothing
// at this level.
INSTANTIATE_TEST_SUITE_P(
    Codes, CmdExecuteFlags,
    ::testing::Values(FlagCase{0x0A021028u, 2, 0, ZLQTC_LOGLEVEL_INFO,
                               "[00-1a-2b-3c-4d-5e] Zelqora Transcoding Module: Session Limit 12 Reached\n"},
                      FlagCase{0x0A040104u, 2, 0, ZLQTC_LOGLEVEL_INFO,
                               "[00-1a-2b-3c-4d-5e] Zelqora Transcoding Module: Session Limit 12 Reached\n"},
                      FlagCase{0x8A020001u, 0, 1, ZLQTC_LOGLEVEL_ERROR,
                               "[00-1a-2b-3c-4d-5e] Zelqora Transcoding Module Fatal Error: Sessions 12\n"},
                      FlagCase{0x8A020002u, 0, 1, ZLQTC_LOGLEVEL_ERROR,
                               "[00-1a-2b-3c-4d-5e] Zelqora Transcoding Module Fatal Error: Sessions 12\n"},
                      FlagCase{0x0A020001u, 0, 0, 0, ""},  // without the top bit it is no fatal code
                      FlagCase{cOCTVC1_PKT_API_RC_TIMEOUT, 0, 0, 0, ""}));

TEST_F(CmdExecute, ModuleCodeIsNamedInTheSendersLine) {
  fake.Fail(cOCTVC1_GENERIC_RC_HANDLE_INVALID);
  // The sender turns any module code into -1, so its log line is the only place where the caller
  // can still find the code and its name.
  EXPECT_EQ(zlqtc_cleanup_resources(mod.ctx.get()), -1);
  EXPECT_TRUE(log.Contains(ZLQTC_LOGLEVEL_ERROR,
                           "Error: cOCTVC1_MAIN_MSG_MODULE_CLEANUP_API_RESOURCE_CID failed, rc = 0x0a000005 "
                           "(cOCTVC1_GENERIC_RC_HANDLE_INVALID)\n"));
}

TEST_F(CmdExecute, TimeoutIsAFailureLikeAnyOther) {
  fake.Fail(cOCTVC1_PKT_API_RC_TIMEOUT);
  EXPECT_EQ(zlqtc_get_stats_registers(mod.ctx.get(), 0), -1);
  EXPECT_TRUE(log.Contains(ZLQTC_LOGLEVEL_ERROR, "rc = 0x0a0a0003 (cOCTVC1_PKT_API_RC_TIMEOUT)"));
  EXPECT_EQ(fake.sent().size(), 1u) << "each command has one attempt";
}

TEST_F(CmdExecute, ShortSuccessfulResponseIsAFailureAndIsNotRead) {
  // 99 stands for an earlier reading; it must survive the refused answer, which carries 5.
  mod.ctx->ModuleStatsRegRsp.ulTdmTimestampReg = 99;
  tOCTVC1_MAIN_MSG_REGISTER_READ_RSP answer{};
  answer.ulTdmTimestampReg = 5;
  zlqtest::Answer a;
  a.rsp.resize(sizeof answer);
  // The answer is copied without a change of byte order, which does not matter because its
  // contents must not be read.
  std::memcpy(a.rsp.data(), &answer, sizeof answer);
  // 32 bytes less one 4-byte register leaves 28, the two figures in the expected log line.
  a.length = sizeof answer - 4;  // the last register is missing
  fake.Push(a);

  EXPECT_EQ(zlqtc_get_stats_registers(mod.ctx.get(), 0), -1);
  EXPECT_EQ(mod.ctx->ModuleStatsRegRsp.ulTdmTimestampReg, 99u) << "nothing of the short answer is kept";
  EXPECT_TRUE(
      log.Contains(ZLQTC_LOGLEVEL_ERROR,
                   "[00-1a-2b-3c-4d-5e] Error: short response to command 0x00110021: 28 of 32 bytes\n"));
  // The command itself succeeded, so the length check has to supply an error code of its own for
  // the sender to report.
  EXPECT_TRUE(log.Contains(ZLQTC_LOGLEVEL_ERROR, "(cOCTVC1_PKT_API_RC_TRANSPORT_ERROR)"));

  // A full answer is read.
  fake.ReplyTo(answer);
  EXPECT_EQ(zlqtc_get_stats_registers(mod.ctx.get(), 0), 0);
  EXPECT_EQ(mod.ctx->ModuleStatsRegRsp.ulTdmTimestampReg, 5u);
}

TEST_F(CmdExecute, RefusesNullArguments) {
  tOCTVC1_PKT_API_CMD_EXECUTE_PARMS parms{};
  EXPECT_EQ(zlqtc_octpktapi_cmd_execute(nullptr, &parms), cOCTVC1_PKT_API_RC_BAD_PARAM);
  EXPECT_EQ(zlqtc_octpktapi_cmd_execute(mod.ctx.get(), nullptr), cOCTVC1_PKT_API_RC_BAD_PARAM);
  // Both pointers are checked before anything is sent.
  EXPECT_TRUE(fake.sent().empty());
}

TEST(MacText, LowerCaseDashSeparated) {
  const tOCT_UINT8 mac[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
  char text[ZLQTC_MAC_STR_SZ];
  // With the buffer full of 'x', the comparison holds only if the function writes the terminator
  // itself.
  std::memset(text, 'x', sizeof text);
  zlqtc_mac_addr_to_str(text, mac);
  EXPECT_STREQ(text, "00-1a-2b-3c-4d-5e");
  // Bytes from 0x80 up must still give two digits, and 0x01 must keep its leading zero.
  const tOCT_UINT8 high[6] = {0xFF, 0xAB, 0xCD, 0xEF, 0x01, 0x10};
  zlqtc_mac_addr_to_str(text, high);
  EXPECT_STREQ(text, "ff-ab-cd-ef-01-10");
}

}  // namespace
