// Maintenance commands of a module: each wrapper's command, wait and failure
// line, the fields the setters send, what is kept, and the walks (feature
// table, log) and link handling.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fake_module.h"
#include "testsupport/log_capture.h"
#include "context/module_event.h"
#include "cmds/module_maint.h"
#include "octvc1/octvc1_rc.h"

namespace {

using zlqtest::FakeModule;
using zlqtest::Handle;
using zlqtest::LogCapture;
using zlqtest::TestModule;

// Tests script answers or failures on fake, call a command function with mod.ctx.get(), then
// compare what was sent, what the context now holds and what was logged. gtest builds a new
// fixture object per test, so no script or context carries over. The members are destroyed in
// reverse order, so log outlives fake and mod.
class ModuleMaint : public ::testing::Test {
 protected:
  // The log order is kept, so a test can index single lines, such as a header at 0, or pin the
  // number of lines at one level.
  std::vector<std::string> Texts(int level) const {
    std::vector<std::string> texts;
    for (const auto& l : log.lines()) {
      if (l.level == level) texts.push_back(l.text);
    }
    return texts;
  }
  // Counts lines, not occurrences: a line that holds the text twice adds one. The condition before
  // the question mark is the whole && expression.
  int CountLines(int level, const std::string& text) const {
    int n = 0;
    for (const auto& l : log.lines()) n += l.level == level && l.text.find(text) != std::string::npos ? 1 : 0;
    return n;
  }

  LogCapture log;
  FakeModule fake;
  TestModule mod;
};

// One row per command function. The call is a std::function so that plain functions and lambdas
// that bind extra arguments fit the same one-argument form.
struct WrapperCase {
  const char* name;
  std::function<int(tOCTVOCSAMPLES_APP_CTX*)> call;
  tOCT_UINT32 cmd_id;
  tOCT_UINT32 wait_ms;
  const char* failure_line;  // for cOCTVC1_GENERIC_RC_HANDLE_INVALID
  // Differs per row because zlqtc_get_license hands back the response code itself, while the other
  // wrappers turn a failure into -1.
  int failure_result;
};

// Tail for the failure lines that stop at "rc = "; the test appends it to those rows only.
const char* const kRc = "0x0a000005 (cOCTVC1_GENERIC_RC_HANDLE_INVALID)\n";

// The id and wait describe the first command of a call. Waits are 500 except for reading the log
// (1000) and erasing it (100000).
std::vector<WrapperCase> Wrappers() {
  return {
      {"cleanup", zlqtc_cleanup_resources, cOCTVC1_MAIN_MSG_MODULE_CLEANUP_API_RESOURCE_CID, 500,
       "Error: cOCTVC1_MAIN_MSG_MODULE_CLEANUP_API_RESOURCE_CID failed, rc = ", -1},
      {"sw version", [](auto* c) { return zlqtc_get_sw_version(c, 0); },
       cOCTVC1_MAIN_MSG_MODULE_GET_VERSION_CID, 500,
       "Error: cOCTVC1_MAIN_MSG_MODULE_GET_VERSION_CID failed, rc = ", -1},
      {"hw version", [](auto* c) { return zlqtc_get_hw_version(c, 0); }, cOCTVC1_MAIN_MSG_OCT1010_INFO_CID,
       500, "Error: cOCTVC1_MAIN_MSG_OCT1010_INFO_CID failed, rc = ", -1},
      {"license", [](auto* c) { return zlqtc_get_license(c, 0); }, cOCTVC1_MAIN_MSG_LICENSING_INFO_CID, 500,
       "Error: tOCTVC1_MAIN_MSG_LICENSING_INFO_CMD res=0x0A000005 (cOCTVC1_GENERIC_RC_HANDLE_INVALID)\n",
       static_cast<int>(cOCTVC1_GENERIC_RC_HANDLE_INVALID)},
      {"registers", [](auto* c) { return zlqtc_get_stats_registers(c, 0); },
       cOCTVC1_MAIN_MSG_REGISTER_READ_CID, 500,
       "Error: tOCTVC1_MAIN_MSG_REGISTER_READ_CMD failed, rc = ", -1},
      {"eth open", zlqtc_open_eth_links, cOCTVC1_NET_MSG_ETH_LINK_OPEN_CID, 500,
       "Error: cOCTVC1_NET_MSG_ETH_LINK_OPEN_CID failed (Ethernet 0), rc = ", -1},
      {"scheduler",
       [](auto* c) {
         // The answer buffer is needed only because a null one is refused; its content is checked
         // in SchedulerStatisticsAreCopiedWhole.
         tOCTVC1_MAIN_MSG_MODULE_STATS_SCHEDULER_RSP out{};
         return zlqtc_get_sheduler_usage(c, &out);
       },
       cOCTVC1_MAIN_MSG_MODULE_STATS_SCHEDULER_CID, 500,
       "Error: tOCTVC1_MAIN_MSG_MODULE_STATS_SCHEDULER_CMD failed rc = ", -1},
      {"cpu threshold", [](auto* c) { return zlqtc_set_cpu_threshold(c, 85, 70); },
       cOCTVC1_MAIN_MSG_PROCESS_MONITOR_CPU_USAGE_CID, 500,
       "Error: tOCTVC1_MAIN_MSG_PROCESS_MONITOR_CPU_USAGE_CMD failed rc = ", -1},
      {"events", [](auto* c) { return zlqtc_enable_events(c, 8); }, cOCTVC1_MAIN_MSG_MODULE_MODIFY_EVT_CID,
       500, "Error: tOCTVC1_MAIN_MSG_MODULE_MODIFY_EVT_CMD failed rc = ", -1},
      {"read log", [](auto* c) { return zlqtc_read_log(c, 10); }, cOCTVC1_MAIN_MSG_LOG_READ_ENTRY_CID, 1000,
       "00-1a-2b-3c-4d-5e: Error: cOCTVC1_MAIN_MSG_LOG_READ_ENTRY_CID failed, rc = ", -1},
      {"erase log", zlqtc_erase_log, cOCTVC1_MAIN_MSG_LOG_ERASE_CID, 100000,
       "00-1a-2b-3c-4d-5e: Error: cOCTVC1_MAIN_MSG_LOG_ERASE_CID failed, rc = ", -1},
  };
}

// Each row runs twice, first with nothing scripted and then with a refusal. All rows share one
// context, so whatever a row stores there, such as link handles, is still present for the rows
// after it.
TEST_F(ModuleMaint, EachWrapperSendsItsCommandOnceAndLogsItsFailure) {
  for (const WrapperCase& w : Wrappers()) {
    SCOPED_TRACE(w.name);
    // Drops the commands of the row before, otherwise sent()[0] would belong to another wrapper.
    fake.ClearSent();
    EXPECT_EQ(w.call(mod.ctx.get()), 0);
    // ASSERT rather than EXPECT, because indexing an empty list below would be undefined
    // behaviour.
    ASSERT_FALSE(fake.sent().empty());
    // Only the first command is compared: opening the Ethernet links sends one command per port
    // when the first succeeds.
    EXPECT_EQ(fake.sent()[0].id, w.cmd_id);
    EXPECT_EQ(fake.sent()[0].timeout_ms, w.wait_ms);

    // A second capture that starts empty, so a line from the successful pass or an earlier row
    // cannot satisfy the check.
    LogCapture fresh;
    fake.ClearSent();
    // Names no command id, so it meets whichever command the wrapper sends next. It is used up by
    // that one call: the next row begins with a call that must succeed.
    fake.Fail(cOCTVC1_GENERIC_RC_HANDLE_INVALID);
    EXPECT_EQ(w.call(mod.ctx.get()), w.failure_result);
    // The cleanup row ends in "rc = " and becomes "rc = 0x0a000005
    // (cOCTVC1_GENERIC_RC_HANDLE_INVALID)" plus newline. The license row already ends in a
    // newline, with its code in upper case hex, and is used as it stands.
    const std::string expected =
        std::string(w.failure_line) + (std::string(w.failure_line).back() == '\n' ? "" : kRc);
    EXPECT_TRUE(fresh.Contains(ZLQTC_LOGLEVEL_ERROR, expected)) << expected;
    // For the Ethernet row this also means that port 1 is not tried and no close is sent when port
    // 0 fails.
    EXPECT_EQ(fake.sent().size(), 1u) << "one attempt, nothing after the failure";
  }
}

TEST_F(ModuleMaint, SettersSendTheirFields) {
  // Must be set before zlqtc_enable_events, which takes the event destination from the context and
  // not from its arguments.
  mod.ctx->hForwarder = Handle(0x50);
  mod.ctx->ulForwarderFifoId = 0x1234;
  ASSERT_EQ(zlqtc_set_cpu_threshold(mod.ctx.get(), 85, 70), 0);
  ASSERT_EQ(zlqtc_enable_events(mod.ctx.get(), cOCTVC1_MAIN_EVT_MASK_PROCESS_CPU_USAGE_REPORT), 0);
  ASSERT_EQ(zlqtc_cleanup_resources(mod.ctx.get()), 0);

  const auto cpu = fake.SentOf<tOCTVC1_MAIN_MSG_PROCESS_MONITOR_CPU_USAGE_CMD>().at(0);
  EXPECT_EQ(cpu.hProcess, 1u);
  EXPECT_EQ(cpu.ulAlarmThresholdHighPercent, 85u);
  EXPECT_EQ(cpu.ulAlarmThresholdLowPercent, 70u);

  const auto evt = fake.SentOf<tOCTVC1_MAIN_MSG_MODULE_MODIFY_EVT_CMD>().at(0);
  // The mask passed above arrives unchanged; the constant has the value 8.
  EXPECT_EQ(evt.ulEventMask, 8u);
  EXPECT_TRUE(zlqtest::SameHandle(evt.hEventDestObj, Handle(0x50)));
  EXPECT_EQ(evt.ulEventDestObjFifoId, 0x1234u);
  EXPECT_EQ(evt.ulUserEventId, 0u);
  EXPECT_EQ(evt.ulEventDestObjPort, 0u);

  const auto cleanup = fake.SentOf<tOCTVC1_MAIN_MSG_MODULE_CLEANUP_API_RESOURCE_CMD>().at(0);
  EXPECT_EQ(cleanup.ulCppRxIpPortFlag, 1u);
  EXPECT_EQ(cleanup.ulVspMpVideoMixerFlag, 1u);
}

TEST_F(ModuleMaint, SchedulerStatisticsAreCopiedWhole) {
  tOCTVC1_MAIN_MSG_MODULE_STATS_SCHEDULER_RSP answer{};
  answer.ulNumActiveCore = 4;
  answer.ulMipsProtectionCnt = 9;
  fake.ReplyTo(answer);
  // Zeroed first, so the 4 and 9 expected below can only come from the scripted answer.
  tOCTVC1_MAIN_MSG_MODULE_STATS_SCHEDULER_RSP out{};
  ASSERT_EQ(zlqtc_get_sheduler_usage(mod.ctx.get(), &out), 0);
  EXPECT_EQ(fake.SentOf<tOCTVC1_MAIN_MSG_MODULE_STATS_SCHEDULER_CMD>().at(0).hVspMgrProcess, 1u);
  EXPECT_EQ(out.ulNumActiveCore, 4u);
  EXPECT_EQ(out.ulMipsProtectionCnt, 9u);
  EXPECT_EQ(zlqtc_get_sheduler_usage(mod.ctx.get(), nullptr), -1);
}

// Three reads in a row on one context: a software version with a text field filled to the brim, a
// failed read, and a hardware version. The order matters, since the failed read needs an earlier
// answer to preserve.
TEST_F(ModuleMaint, VersionTextsAreKeptAndPrintedWithinTheirFields) {
  tOCTVC1_MAIN_MSG_MODULE_GET_VERSION_RSP sw{};
  std::memset(sw.szFirmwareVersion, 'F', sizeof sw.szFirmwareVersion);  // no terminator
  // A short, terminated text next to the full one: it must print as it is, without padding.
  std::strcpy(sw.szNetApiVersion, "NET 1.2");
  sw.ulNetApiVersionId = 0x0102;
  fake.ReplyTo(sw);
  ASSERT_EQ(zlqtc_get_sw_version(mod.ctx.get(), 1), 0);
  EXPECT_EQ(mod.ctx->ModuleSwVersionRsp.ulNetApiVersionId, 0x0102u);
  EXPECT_EQ(std::memcmp(mod.ctx->ModuleSwVersionRsp.szFirmwareVersion, sw.szFirmwareVersion, 40), 0);
  EXPECT_TRUE(log.Contains(ZLQTC_LOGLEVEL_STATS, "Software Version: MAC:00-1a-2b-3c-4d-5e\n"));
  // The field holds 40 characters and no zero byte, so printing has to be bounded by the field
  // size. Exactly 40 letters followed by the newline show that it stopped at the end of the field.
  EXPECT_TRUE(log.Contains(ZLQTC_LOGLEVEL_STATS, " " + std::string(40, 'F') + "\n"));
  EXPECT_TRUE(log.Contains(ZLQTC_LOGLEVEL_STATS, " NET 1.2\n"));
  // Counts the header line too, so a line added to or lost from the printout is noticed.
  EXPECT_EQ(Texts(ZLQTC_LOGLEVEL_STATS).size(), 8u);

  // A failed read keeps the last answer.
  fake.Fail(cOCTVC1_PKT_API_RC_TIMEOUT);
  EXPECT_EQ(zlqtc_get_sw_version(mod.ctx.get(), 1), -1);
  EXPECT_EQ(mod.ctx->ModuleSwVersionRsp.ulNetApiVersionId, 0x0102u);

  tOCTVC1_MAIN_MSG_OCT1010_INFO_RSP hw{};
  std::strcpy(hw.szOCT1010Version, "OCT1010 rev B");
  hw.ulSerialNumber = 4711;
  hw.ulProjectNumber = 12;
  fake.ReplyTo(hw);
  // Separate from the fixture's log, which already holds the eight software version lines at the
  // same level.
  LogCapture hw_log;
  ASSERT_EQ(zlqtc_get_hw_version(mod.ctx.get(), 1), 0);
  EXPECT_EQ(mod.ctx->ModuleHwVersionRsp.ulSerialNumber, 4711u);
  std::vector<std::string> texts;
  for (const auto& l : hw_log.lines()) {
    if (l.level == ZLQTC_LOGLEVEL_STATS) texts.push_back(l.text);
  }
  // Compared as a whole, which fixes the order of the lines and rules out extra ones, including
  // the two that carry no text.
  EXPECT_EQ(texts, (std::vector<std::string>{"Hardware Version: MAC:00-1a-2b-3c-4d-5e\n", " OCT1010 rev B\n",
                                             " OCT1010 SN 4711\n", " OCT1010 PN 12\n", " \n", "\n"}));
}

// zlqtc_vocallo_check looks at the register answer kept in the context, so a register read has to
// come first. A TDM timestamp of 0 gives -1 and an error line; 1234 gives 0.
TEST_F(ModuleMaint, RegisterCheckJudgesTheLastRead) {
  tOCTVC1_MAIN_MSG_REGISTER_READ_RSP regs{};
  regs.ulTdmTimestampReg = 0;
  regs.ulNanoSecondCounterReg = 77;
  fake.ReplyTo(regs);
  ASSERT_EQ(zlqtc_get_stats_registers(mod.ctx.get(), 1), 0);
  EXPECT_TRUE(log.Contains(ZLQTC_LOGLEVEL_STATS, "Stats Registers:  MAC:00-1a-2b-3c-4d-5e\n"));
  EXPECT_TRUE(log.Contains(ZLQTC_LOGLEVEL_STATS, "TdmTimestamp=0  NanoSecondCounter=77\n"));
  EXPECT_EQ(zlqtc_vocallo_check(mod.ctx.get()), -1);
  EXPECT_TRUE(
      log.Contains(ZLQTC_LOGLEVEL_ERROR,
                   "MAC=00-1a-2b-3c-4d-5e Invalid Vocallo Firmware Configuration (TDMTimeStamp=0)\n"));

  regs.ulTdmTimestampReg = 1234;
  fake.ReplyTo(regs);
  // The last argument is 0 here and 1 above. The registers are stored in this case as well,
  // otherwise the check below would still judge the old timestamp 0 and fail.
  ASSERT_EQ(zlqtc_get_stats_registers(mod.ctx.get(), 0), 0);
  // Forgets the register read just made, so that the empty list below speaks for the check alone.
  fake.ClearSent();
  EXPECT_EQ(zlqtc_vocallo_check(mod.ctx.get()), 0);
  EXPECT_TRUE(fake.sent().empty()) << "the check reads nothing itself";
}

// Builds one answer of the feature table walk. ObjectGet is the cursor: the walk sends its name
// and get mode back in the next command, and a get mode of 0 ends the walk.
tOCTVC1_MAIN_MSG_LICENSING_INFO_RSP Feature(const std::string& name, tOCT_UINT32 get_mode,
                                            tOCT_UINT32 value) {
  tOCTVC1_MAIN_MSG_LICENSING_INFO_RSP e{};
  // The copy is limited to the field and adds no terminator. Shorter names end in a zero because
  // the structure starts zeroed; a 64-character name fills the field completely.
  std::memcpy(e.ObjectGet.szFeatureName, name.data(),
              std::min(name.size(), sizeof e.ObjectGet.szFeatureName));
  e.ObjectGet.ulGetMode = get_mode;
  e.ulLicenseValue = value;
  return e;
}

// The first command has get mode 2 and an empty name. The answer "Channels" with mode 3 becomes
// the cursor of the second command, the long name that of the third, and "Last" with mode 0 stops
// the walk, giving three commands and three kept entries.
TEST_F(ModuleMaint, FeatureTableWalkFollowsTheCursor) {
  fake.ReplyTo(Feature("Channels", 3, 1200));
  fake.ReplyTo(Feature(std::string(64, 'L'), 3, 2));  // a name without terminator
  fake.ReplyTo(Feature("Last", 0, 3));
  ASSERT_EQ(zlqtc_get_license(mod.ctx.get(), 1), 0);
  EXPECT_EQ(mod.ctx->ModuleLicnesingCnt, 3u);
  EXPECT_EQ(mod.ctx->ModuleLicensingRsp[0].ulLicenseValue, 1200u);
  EXPECT_EQ(mod.ctx->ModuleLicensingRsp[2].ulLicenseValue, 3u);

  const auto sent = fake.SentOf<tOCTVC1_MAIN_MSG_LICENSING_INFO_CMD>();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].ObjectGet.ulGetMode, 2u);
  EXPECT_EQ(sent[0].ObjectGet.szFeatureName[0], '\0');
  EXPECT_STREQ(sent[1].ObjectGet.szFeatureName, "Channels");
  EXPECT_EQ(sent[1].ObjectGet.ulGetMode, 3u);
  // The cursor sent back holds 62 of the 64 letters and is terminated, while the log line below
  // prints all 64 from the kept answer.
  EXPECT_EQ(std::string(sent[2].ObjectGet.szFeatureName), std::string(62, 'L')) << "at most 62 characters";

  EXPECT_TRUE(log.Contains(ZLQTC_LOGLEVEL_STATS, "| License Feature 2 MAC=00-1a-2b-3c-4d-5e\n"));
  EXPECT_TRUE(log.Contains(ZLQTC_LOGLEVEL_STATS, "|  FeatureName  : " + std::string(64, 'L') + "\n"));
  // 1200 in hexadecimal is 4b0, padded to eight digits.
  EXPECT_TRUE(log.Contains(ZLQTC_LOGLEVEL_STATS, "|  LicenseValue : 0x000004b0\n"));
}

// None of the answers has get mode 0, so only the limit can end the walk. The result is -1, yet
// the hundred entries read so far and their count stay in the context.
TEST_F(ModuleMaint, FeatureTableWalkStopsAtAHundredEntries) {
  // One answer more than the limit: with 100 commands sent, the answer with value 100 is never
  // fetched and the last one kept is 99, at index 99.
  for (int i = 0; i < 101; ++i) fake.ReplyTo(Feature("More", 3, static_cast<tOCT_UINT32>(i)));
  EXPECT_EQ(zlqtc_get_license(mod.ctx.get(), 0), -1);
  EXPECT_EQ(fake.sent().size(), 100u);
  EXPECT_EQ(mod.ctx->ModuleLicnesingCnt, 100u);
  EXPECT_EQ(mod.ctx->ModuleLicensingRsp[99].ulLicenseValue, 99u);
  EXPECT_TRUE(log.Contains(ZLQTC_LOGLEVEL_ERROR,
                           "Error: Failed to obtain vocallo licnese max license modules reached 100\n"));
}

// Builds one page of log entries with rising sequence numbers. The count is stored as given, but
// at most five entries are filled, because a page has room for no more; a test can thus claim 40
// entries and supply five.
tOCTVC1_MAIN_MSG_LOG_READ_ENTRY_RSP LogPage(tOCT_UINT32 first_seq, tOCT_UINT32 count) {
  tOCTVC1_MAIN_MSG_LOG_READ_ENTRY_RSP page{};
  page.ulNumLogEntry = count;
  for (tOCT_UINT32 i = 0; i < count && i < 5; ++i) {
    page.aLogEntry[i].ulLogSeqNumber = first_seq + i;
    page.aLogEntry[i].ulLogTimestamp = 1000 + i;
    std::memset(page.aLogEntry[i].achLogMsg, 'm', sizeof page.aLogEntry[i].achLogMsg);  // full, unterminated
  }
  return page;
}

// With a limit of 7, the first page prints five entries and the second only two of its five. The
// limit is then reached, so the third scripted page is not requested.
TEST_F(ModuleMaint, LogReadPrintsUpToTheLimitFivePerCommand) {
  fake.ReplyTo(LogPage(12, 5));
  fake.ReplyTo(LogPage(7, 5));
  fake.ReplyTo(LogPage(2, 2));
  ASSERT_EQ(zlqtc_read_log(mod.ctx.get(), 7), 0);
  const auto sent = fake.SentOf<tOCTVC1_MAIN_MSG_LOG_READ_ENTRY_CMD>();
  ASSERT_EQ(sent.size(), 2u) << "seven printed after the second page";
  // Only the first command asks for the newest entry; the following one clears the flag to carry
  // on from there.
  EXPECT_EQ(sent[0].ulGetNewestFlag, 1u);
  EXPECT_EQ(sent[1].ulGetNewestFlag, 0u);
  // The message field is 48 characters wide and has no terminator, so each printed entry holds
  // exactly 48 letters. Entries are logged at error level.
  EXPECT_EQ(CountLines(ZLQTC_LOGLEVEL_ERROR, std::string(48, 'm')), 7);
  const auto lines = Texts(ZLQTC_LOGLEVEL_ERROR);
  EXPECT_EQ(lines.at(0), "00-1a-2b-3c-4d-5e: Sequence   Timestamp  Message\n");
  // Both number columns take 11 characters, 12 plus nine spaces and 1000 plus seven, which lines
  // them up with the header.
  EXPECT_EQ(lines.at(1), "00-1a-2b-3c-4d-5e: 12         1000       " + std::string(48, 'm') + "\n");
}

// A page of exactly five entries may have more behind it, so the reader asks again, and the empty
// page ends the read.
TEST_F(ModuleMaint, LogOfExactlyFiveEntriesAsksOnceMore) {
  fake.ReplyTo(LogPage(5, 5));
  fake.ReplyTo(LogPage(0, 0));
  EXPECT_EQ(zlqtc_read_log(mod.ctx.get(), 100), 0);
  EXPECT_EQ(fake.sent().size(), 2u);
  EXPECT_EQ(CountLines(ZLQTC_LOGLEVEL_ERROR, std::string(48, 'm')), 5);

  // A count beyond five prints five.
  fake.ClearSent();
  fake.ReplyTo(LogPage(1, 40));
  EXPECT_EQ(zlqtc_read_log(mod.ctx.get(), 100), 0);
  // A claimed count of 40 does not count as a full page, so no second command follows.
  EXPECT_EQ(fake.sent().size(), 1u);
  // The capture still holds the five lines of the first read: five plus five.
  EXPECT_EQ(CountLines(ZLQTC_LOGLEVEL_ERROR, std::string(48, 'm')), 10);
}

// Adds helpers for the two Ethernet links, whose handles live in ahEthLinks of the context,
// indexed by port.
class EthLinks : public ModuleMaint {
 protected:
  // The answers are used in the order they are queued, so port 0 gets handle 0xE0 and port 1 gets
  // 0xE1.
  void ScriptOpens() {
    tOCTVC1_NET_MSG_ETH_LINK_OPEN_RSP rsp{};
    rsp.hEthLink = Handle(0xE0);
    fake.ReplyTo(rsp);
    rsp.hEthLink = Handle(0xE1);
    fake.ReplyTo(rsp);
  }
  // Lists the first word of each closed handle in the order the closes were sent; that word is
  // enough to tell the test handles apart.
  std::vector<tOCT_UINT32> ClosedLinks() const {
    std::vector<tOCT_UINT32> words;
    for (const auto& c : fake.SentOf<tOCTVC1_NET_MSG_ETH_LINK_CLOSE_CMD>())
      words.push_back(c.hEthLink.aulHandle[0]);
    return words;
  }
};

TEST_F(EthLinks, OpensBothPortsWithIpEnabled) {
  ScriptOpens();
  ASSERT_EQ(zlqtc_open_eth_links(mod.ctx.get()), 0);
  const auto sent = fake.SentOf<tOCTVC1_NET_MSG_ETH_LINK_OPEN_CMD>();
  ASSERT_EQ(sent.size(), 2u);
  // Baseline for the fields that opening leaves alone. Comparing with the default image instead of
  // fixed numbers keeps the test right if a default changes.
  const auto image = octvc1::DefaultImage<tOCTVC1_NET_MSG_ETH_LINK_OPEN_CMD>();
  for (tOCT_UINT32 port = 0; port < 2; ++port) {
    EXPECT_EQ(sent[port].ulEthPort, port);
    EXPECT_EQ(sent[port].IPv4.ulEnableFlag, 1u);
    EXPECT_EQ(sent[port].IPv6.ulEnableFlag, 1u);
    EXPECT_EQ(sent[port].IPv4.ulARPRefreshTimeMs, image.IPv4.ulARPRefreshTimeMs);
    EXPECT_EQ(sent[port].IPv6.ulAddrAutoconfigMode, image.IPv6.ulAddrAutoconfigMode);
    EXPECT_EQ(sent[port].ulEventDestObjFifoId, image.ulEventDestObjFifoId);
  }
  EXPECT_EQ(mod.ctx->ahEthLinks[0].aulHandle[0], 0xE0u);
  EXPECT_EQ(mod.ctx->ahEthLinks[1].aulHandle[0], 0xE1u);

  fake.ClearSent();
  ASSERT_EQ(zlqtc_close_eth_links(mod.ctx.get()), 0);
  EXPECT_EQ(ClosedLinks(), (std::vector<tOCT_UINT32>{0xE0, 0xE1}));
  // A successful close resets the kept handle, so that a later close skips this link.
  EXPECT_TRUE(zlq_handle_is_none(mod.ctx->ahEthLinks[0]));
  EXPECT_TRUE(zlq_handle_is_none(mod.ctx->ahEthLinks[1]));
}

// Opening is all or nothing: when port 1 fails, the link already open on port 0 is closed and both
// kept handles end up as none.
TEST_F(EthLinks, FailedSecondOpenClosesTheFirst) {
  tOCTVC1_NET_MSG_ETH_LINK_OPEN_RSP rsp{};
  rsp.hEthLink = Handle(0xE0);
  fake.ReplyTo(rsp);
  // Bound to the open command, so the close that undoes port 0 is not affected by it.
  fake.FailTo(cOCTVC1_NET_MSG_ETH_LINK_OPEN_CID, cOCTVC1_GENERIC_RC_ENTRY_INVALID);
  EXPECT_EQ(zlqtc_open_eth_links(mod.ctx.get()), -1);
  EXPECT_EQ(ClosedLinks(), (std::vector<tOCT_UINT32>{0xE0}));
  EXPECT_TRUE(zlq_handle_is_none(mod.ctx->ahEthLinks[0]));
  EXPECT_TRUE(zlq_handle_is_none(mod.ctx->ahEthLinks[1]));
  EXPECT_TRUE(log.Contains(ZLQTC_LOGLEVEL_ERROR,
                           "Error: cOCTVC1_NET_MSG_ETH_LINK_OPEN_CID failed (Ethernet 1), "
                           "rc = 0x0a000007 (cOCTVC1_GENERIC_RC_ENTRY_INVALID)\n"));
}

// First part: a handle of none is passed over without a command. Second part: a refused close of
// link 0 ends the loop before link 1.
TEST_F(EthLinks, CloseSkipsClosedLinksAndStopsAtAFailure) {
  zlq_set_handle_none(mod.ctx->ahEthLinks[0]);
  mod.ctx->ahEthLinks[1] = Handle(0xE1);
  ASSERT_EQ(zlqtc_close_eth_links(mod.ctx.get()), 0);
  EXPECT_EQ(ClosedLinks(), (std::vector<tOCT_UINT32>{0xE1}));

  fake.ClearSent();
  mod.ctx->ahEthLinks[0] = Handle(0xE0);
  mod.ctx->ahEthLinks[1] = Handle(0xE1);
  fake.FailTo(cOCTVC1_NET_MSG_ETH_LINK_CLOSE_CID, cOCTVC1_GENERIC_RC_HANDLE_INVALID);
  EXPECT_EQ(zlqtc_close_eth_links(mod.ctx.get()), -1);
  EXPECT_EQ(ClosedLinks(), (std::vector<tOCT_UINT32>{0xE0}));
  // Both handles survive the failure, so the context still names the links that were not closed.
  EXPECT_EQ(mod.ctx->ahEthLinks[0].aulHandle[0], 0xE0u);
  EXPECT_EQ(mod.ctx->ahEthLinks[1].aulHandle[0], 0xE1u);
  EXPECT_TRUE(log.Contains(ZLQTC_LOGLEVEL_ERROR,
                           "Error: cOCTVC1_NET_MSG_ETH_LINK_CLOSE_CID failed (Ethernet 0), "
                           "rc = 0x0a000005 (cOCTVC1_GENERIC_RC_HANDLE_INVALID)\n"));
}

}  // namespace
