// What a module says about itself: firmware and hardware versions and its
// timing registers.
#include "cmds/cmd_execute.h"
#include "cmds/module_maint.h"
#include "util/bounded_text.h"

extern "C" {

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

int zlqtc_get_stats_registers(tOCTVOCSAMPLES_APP_CTX* AppCtx, int verbose) {
  if (AppCtx == nullptr) return -1;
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

int zlqtc_vocallo_check(tOCTVOCSAMPLES_APP_CTX* AppCtx) {
  if (AppCtx == nullptr) return -1;
  if (AppCtx->ModuleStatsRegRsp.ulTdmTimestampReg != 0) return 0;
  ZLQTC_ERROR("MAC=%s Invalid Vocallo Firmware Configuration (TDMTimeStamp=0)\n", AppCtx->MacAddrStr);
  return -1;
}

}  // extern "C"
