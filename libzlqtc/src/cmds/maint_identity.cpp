// What a module says about itself: firmware and hardware versions, its
// timing registers, and its feature table (read one entry per command by
// cursor).
#include <string_view>

#include "cmds/cmd_execute.h"
#include "cmds/module_maint.h"
#include "util/bounded_text.h"

namespace {

// The cursor keeps at most this much of a feature name.
constexpr std::size_t kCursorNameMax = 62;

// The name passes through Terminated because %s needs an end marker, which a fixed-size field
// filled by the module may lack.
void LogEntry(const tOCTVOCSAMPLES_APP_CTX* ctx, std::uint32_t number,
              const tOCTVC1_MAIN_MSG_LICENSING_INFO_RSP& e) {
  ZLQTC_STATS("| License Feature %u MAC=%s\n", number, ctx->MacAddrStr);
  ZLQTC_STATS("|  FeatureName  : %s\n", zlqtc::Terminated(e.ObjectGet.szFeatureName).data());
  ZLQTC_STATS("|  FeatureType  : %u\n", e.ulFeatureType);
  ZLQTC_STATS("|  ManagedFlag  : %u\n", e.ulManagedFlag);
  ZLQTC_STATS("|  LicenseValue : 0x%08x\n", e.ulLicenseValue);
  ZLQTC_STATS("|  CurrentCount : %u\n", e.ulCurrentCount);
}

}  // namespace

extern "C" {

// Refreshes the version record in the context whether or not it prints; verbose only adds the log
// lines.
int zlqtc_get_sw_version(tOCTVOCSAMPLES_APP_CTX* AppCtx, int verbose) {
  if (AppCtx == nullptr) return -1;
  const auto cmd = octvc1::DefaultImage<tOCTVC1_MAIN_MSG_MODULE_GET_VERSION_CMD>();
  tOCTVC1_MAIN_MSG_MODULE_GET_VERSION_RSP rsp;
  const tOCT_UINT32 rc = zlq_execute(AppCtx, cmd, rsp);
  if (rc != cOCTVC1_RC_OK) {
    ZLQTC_ERROR("Error: cOCTVC1_MAIN_MSG_MODULE_GET_VERSION_CID failed, rc = 0x%08x (%s)\n", rc,
                octvc1_rc2string(rc));
    return -1;
  }
  // Stored only after success, so a failed query leaves the previous record in place.
  AppCtx->ModuleSwVersionRsp = rsp;
  if (verbose != 0) {
    ZLQTC_STATS("Software Version: MAC:%s\n", AppCtx->MacAddrStr);
    ZLQTC_STATS(" %s\n", zlqtc::Terminated(rsp.szFirmwareVersion).data());
    ZLQTC_STATS(" %s\n", zlqtc::Terminated(rsp.szMainApiVersion).data());
    ZLQTC_STATS(" %s\n", zlqtc::Terminated(rsp.szCppApiVersion).data());
    ZLQTC_STATS(" %s\n", zlqtc::Terminated(rsp.szVspMpVocApiVersion).data());
    ZLQTC_STATS(" %s\n", zlqtc::Terminated(rsp.szVspMpVidApiVersion).data());
    ZLQTC_STATS(" %s\n", zlqtc::Terminated(rsp.szNetApiVersion).data());
    ZLQTC_STATS("\n");
  }
  return 0;
}

// Works as zlqtc_get_sw_version does, but fills ModuleHwVersionRsp; the serial and project numbers
// are already in host order, since zlq_execute converts the response.
int zlqtc_get_hw_version(tOCTVOCSAMPLES_APP_CTX* AppCtx, int verbose) {
  if (AppCtx == nullptr) return -1;
  const auto cmd = octvc1::DefaultImage<tOCTVC1_MAIN_MSG_OCT1010_INFO_CMD>();
  tOCTVC1_MAIN_MSG_OCT1010_INFO_RSP rsp;
  const tOCT_UINT32 rc = zlq_execute(AppCtx, cmd, rsp);
  if (rc != cOCTVC1_RC_OK) {
    ZLQTC_ERROR("Error: cOCTVC1_MAIN_MSG_OCT1010_INFO_CID failed, rc = 0x%08x (%s)\n", rc,
                octvc1_rc2string(rc));
    return -1;
  }
  AppCtx->ModuleHwVersionRsp = rsp;
  if (verbose != 0) {
    ZLQTC_STATS("Hardware Version: MAC:%s\n", AppCtx->MacAddrStr);
    ZLQTC_STATS(" %s\n", zlqtc::Terminated(rsp.szOCT1010Version).data());
    ZLQTC_STATS(" OCT1010 SN %u\n", rsp.ulSerialNumber);
    ZLQTC_STATS(" OCT1010 PN %u\n", rsp.ulProjectNumber);
    ZLQTC_STATS(" %s\n", zlqtc::Terminated(rsp.szOCT1010IDVersion).data());
    ZLQTC_STATS("\n");
  }
  return 0;
}

// Takes the register snapshot that zlqtc_vocallo_check judges, so it has to succeed before that
// check means anything.
int zlqtc_get_stats_registers(tOCTVOCSAMPLES_APP_CTX* AppCtx, int verbose) {
  if (AppCtx == nullptr) return -1;
  // The default image is sent unchanged; which registers are read is settled there, not here.
  const auto cmd = octvc1::DefaultImage<tOCTVC1_MAIN_MSG_REGISTER_READ_CMD>();
  tOCTVC1_MAIN_MSG_REGISTER_READ_RSP rsp;
  const tOCT_UINT32 rc = zlq_execute(AppCtx, cmd, rsp);
  if (rc != cOCTVC1_RC_OK) {
    ZLQTC_ERROR("Error: tOCTVC1_MAIN_MSG_REGISTER_READ_CMD failed, rc = 0x%08x (%s)\n", rc,
                octvc1_rc2string(rc));
    return -1;
  }
  AppCtx->ModuleStatsRegRsp = rsp;
  if (verbose != 0) {
    ZLQTC_STATS("Stats Registers:  MAC:%s\n", AppCtx->MacAddrStr);
    ZLQTC_STATS("TdmTimestamp=%i  NanoSecondCounter=%i\n", static_cast<int>(rsp.ulTdmTimestampReg),
                static_cast<int>(rsp.ulNanoSecondCounterReg));
  }
  return 0;
}

// Sends no command: it looks only at the timestamp saved by the last successful
// zlqtc_get_stats_registers. A zero there is taken as a wrong firmware configuration.
int zlqtc_vocallo_check(tOCTVOCSAMPLES_APP_CTX* AppCtx) {
  if (AppCtx == nullptr) return -1;
  if (AppCtx->ModuleStatsRegRsp.ulTdmTimestampReg != 0) return 0;
  ZLQTC_ERROR("MAC=%s Invalid Vocallo Firmware Configuration (TDMTimeStamp=0)\n", AppCtx->MacAddrStr);
  return -1;
}

// Walks the feature table with one command per entry, each answer supplying the cursor for the
// next request. It returns 0 at the end of the table, -1 for a null context or too many entries,
// and otherwise the failed command's code cast to int, so callers must test for non-zero rather
// than for a negative value.
int zlqtc_get_license(tOCTVOCSAMPLES_APP_CTX* AppCtx, int verbose) {
  if (AppCtx == nullptr) return -1;
  tOCTVC1_MAIN_LICENSING_FEATURE_CURSOR cursor{};
  cursor.ulGetMode = cOCTVC1_OBJECT_CURSOR_ENUM_FIRST;
  std::uint32_t count = 0;
  for (;;) {
    ++count;
    // Checked before the command is sent, which keeps the index count - 1 below
    // kZlqMaxLicensingEntries. A table of exactly that many entries still succeeds, because its
    // last answer ends the loop first.
    if (count > kZlqMaxLicensingEntries) {
      ZLQTC_ERROR("Error: Failed to obtain vocallo licnese max license modules reached %i\n",
                  static_cast<int>(kZlqMaxLicensingEntries));
      return -1;
    }
    auto cmd = octvc1::DefaultImage<tOCTVC1_MAIN_MSG_LICENSING_INFO_CMD>();
    cmd.ObjectGet = cursor;
    tOCTVC1_MAIN_MSG_LICENSING_INFO_RSP rsp;
    const tOCT_UINT32 rc = zlq_execute(AppCtx, cmd, rsp);
    if (rc != cOCTVC1_RC_OK) {
      ZLQTC_ERROR("Error: tOCTVC1_MAIN_MSG_LICENSING_INFO_CMD res=0x%08X (%s)\n", rc, octvc1_rc2string(rc));
      return static_cast<int>(rc);
    }
    // count starts at 1 and the array at 0, so the first feature goes to slot 0 with a count of 1.
    AppCtx->ModuleLicensingRsp[count - 1] = rsp;
    // Updated on every pass, so if a later command fails the count still matches the entries
    // stored. A failure of the very first command leaves the previous count.
    AppCtx->ModuleLicnesingCnt = count;
    if (verbose != 0) LogEntry(AppCtx, count, rsp);

    // Cleared first so that nothing of the previous name remains behind a shorter one. A name
    // longer than 62 characters continues the walk with its first 62.
    cursor = tOCTVC1_MAIN_LICENSING_FEATURE_CURSOR{};
    zlqtc::CopyText(cursor.szFeatureName,
                    zlqtc::FieldText(rsp.ObjectGet.szFeatureName).substr(0, kCursorNameMax));
    cursor.ulGetMode = rsp.ObjectGet.ulGetMode;
    // Tested after storing, because the answer that reports the end is itself kept as an entry:
    // with three answers, the third marked done, the count ends at 3 and no fourth command is
    // sent.
    if (rsp.ObjectGet.ulGetMode == cOCTVC1_OBJECT_CURSOR_ENUM_DONE) return 0;
  }
}

}  // extern "C"
