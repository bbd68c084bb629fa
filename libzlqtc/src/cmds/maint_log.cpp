// The module's own log: read (printed five entries per command) and erase.
#include "cmds/cmd_execute.h"
#include "cmds/module_maint.h"
#include "util/bounded_text.h"

namespace {

// Prints the module's log and erases it, each through zlq_execute with its own wait. The read
// repeats one command: the first round sets the newest flag, later rounds clear it, and it stops
// when an answer is not full or the caller's limit is reached. Both functions log a failed command
// with its code and return -1.
constexpr tOCT_UINT32 kLogReadWaitMs = 1000;
// An erase gets 100 seconds, a hundred times the wait of a read.
constexpr tOCT_UINT32 kLogEraseWaitMs = 100000;

}  // namespace

extern "C" {

int zlqtc_read_log(tOCTVOCSAMPLES_APP_CTX* AppCtx, int max_log_entries) {
  if (AppCtx == nullptr) return -1;
  auto cmd = octvc1::DefaultImage<tOCTVC1_MAIN_MSG_LOG_READ_ENTRY_CMD>();
  cmd.ulGetNewestFlag = 1;
  ZLQTC_ERROR("%s: %-10s %-10s %s\n", AppCtx->MacAddrStr, "Sequence", "Timestamp", "Message");
  int printed = 0;
  for (;;) {
    tOCTVC1_MAIN_MSG_LOG_READ_ENTRY_RSP rsp;
    const tOCT_UINT32 rc = zlq_execute(AppCtx, cmd, rsp, kLogReadWaitMs);
    if (rc != cOCTVC1_RC_OK) {
      ZLQTC_ERROR("%s: Error: cOCTVC1_MAIN_MSG_LOG_READ_ENTRY_CID failed, rc = 0x%08x (%s)\n",
                  AppCtx->MacAddrStr, rc, octvc1_rc2string(rc));
      return -1;
    }
    // The count comes from the module and bounds the index into aLogEntry, so it is capped at a
    // full answer.
    const tOCT_UINT32 entries = rsp.ulNumLogEntry < cOCTVC1_MAIN_LOG_READ_MAX_ENTRY
                                    ? rsp.ulNumLogEntry
                                    : cOCTVC1_MAIN_LOG_READ_MAX_ENTRY;
    // The printed count runs on across rounds: with a limit of 12 and full answers of five, the
    // rounds print 5, 5 and 2. A limit of 0 or less still sends one command but prints only the
    // heading.
    for (tOCT_UINT32 i = 0; i < entries && printed < max_log_entries; ++i, ++printed) {
      const tOCTVC1_MAIN_LOG_ENTRY& e = rsp.aLogEntry[i];
      ZLQTC_ERROR("%s: %-10u %-10u %s\n", AppCtx->MacAddrStr, e.ulLogSeqNumber, e.ulLogTimestamp,
                  zlqtc::Terminated(e.achLogMsg).data());
    }
    // The following rounds read on from where the last one stopped.
    cmd.ulGetNewestFlag = 0;
    // This compares the uncapped count, so a count above the maximum also ends the read.
    if (rsp.ulNumLogEntry != cOCTVC1_MAIN_LOG_READ_MAX_ENTRY || printed >= max_log_entries) return 0;
  }
}

int zlqtc_erase_log(tOCTVOCSAMPLES_APP_CTX* AppCtx) {
  if (AppCtx == nullptr) return -1;
  const auto cmd = octvc1::DefaultImage<tOCTVC1_MAIN_MSG_LOG_ERASE_CMD>();
  tOCTVC1_MAIN_MSG_LOG_ERASE_RSP rsp;
  const tOCT_UINT32 rc = zlq_execute(AppCtx, cmd, rsp, kLogEraseWaitMs);
  if (rc != cOCTVC1_RC_OK) {
    ZLQTC_ERROR("%s: Error: cOCTVC1_MAIN_MSG_LOG_ERASE_CID failed, rc = 0x%08x (%s)\n", AppCtx->MacAddrStr,
                rc, octvc1_rc2string(rc));
    return -1;
  }
  return 0;
}

}  // extern "C"
