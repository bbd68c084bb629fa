// The module's feature table, read one entry per command by cursor.
#include <string_view>

#include "cmds/cmd_execute.h"
#include "cmds/module_maint.h"
#include "util/bounded_text.h"

namespace {

// The cursor keeps at most this much of a feature name.
constexpr std::size_t kCursorNameMax = 62;

// The number counts from 1, so the entry printed as 1 is ModuleLicensingRsp[0].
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

// Walks the table by feeding the feature name and mode of each answer back as the next command's
// cursor. A failure part way leaves the entries read so far in the context with their count; a
// failure of the first command leaves the previous read as it was.
extern "C" int zlqtc_get_license(tOCTVOCSAMPLES_APP_CTX* AppCtx, int verbose) {
  if (AppCtx == nullptr) return -1;
  tOCTVC1_MAIN_LICENSING_FEATURE_CURSOR cursor{};
  cursor.ulGetMode = cOCTVC1_OBJECT_CURSOR_ENUM_FIRST;
  std::uint32_t count = 0;
  for (;;) {
    ++count;
    // Tested before the send, so count - 1 stays within 0..99 for the array below. A table whose
    // hundredth answer is not yet marked done ends here, with 100 entries kept.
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
      // The result code itself is returned, not -1, so a caller has to test for non-zero.
      return static_cast<int>(rc);
    }
    AppCtx->ModuleLicensingRsp[count - 1] = rsp;
    AppCtx->ModuleLicnesingCnt = count;
    if (verbose != 0) LogEntry(AppCtx, count, rsp);

    cursor = tOCTVC1_MAIN_LICENSING_FEATURE_CURSOR{};
    zlqtc::CopyText(cursor.szFeatureName,
                    zlqtc::FieldText(rsp.ObjectGet.szFeatureName).substr(0, kCursorNameMax));
    cursor.ulGetMode = rsp.ObjectGet.ulGetMode;
    // Tested after the store, so the answer that carries the done mark is kept and counted too.
    if (rsp.ObjectGet.ulGetMode == cOCTVC1_OBJECT_CURSOR_ENUM_DONE) return 0;
  }
}
