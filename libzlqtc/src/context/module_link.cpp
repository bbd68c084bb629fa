// Opening and closing a module's command link.
#include "context/module_link.h"

#include <cstdlib>

#include "octvc1/octvc1_pkt_api_link.h"
#include "octvc1/octvc1_rc.h"

tOCT_UINT32 zlq_open_module_link(tOCTVOCSAMPLES_APP_CTX* ctx) {
  // The open writes console choices back into its MAC arguments; both are
  // always given here, so nothing is chosen or written.
  return OctVocSamplesOpenPktApiSession(&ctx->PktApiInfo, ctx->abyProcessorCtrlMacAddr,
                                        ctx->abyVocalloCtrlMacAddr);
}

tOCT_UINT32 zlq_close_link_record(tOCTVOCSAMPLES_PKT_API_INFO* info) {
  const tOCT_UINT32 rc = OctVocSamplesClosePktApiSession(info);
  if (rc == cOCTVC1_RC_OK || info->pPktApiInst == nullptr) return rc;
  // Connection and session live inside the instance's memory: terminating
  // the instance by force ends them too.
  const tOCTVC1_PKT_API_INST_TERM_PARMS force{1};
  if (OctVc1PktApiInstTerm(info->pPktApiInst, &force) == cOCTVC1_RC_OK) {
    std::free(info->pPktApiInst);
    *info = tOCTVOCSAMPLES_PKT_API_INFO{};
  }
  return rc;
}

tOCT_UINT32 zlq_close_module_link(tOCTVOCSAMPLES_APP_CTX* ctx) {
  const tOCT_UINT32 rc = zlq_close_link_record(&ctx->PktApiInfo);
  if (rc != cOCTVC1_RC_OK) {
    ZLQTC_ERROR("Error: OctVocSamplesClosePktApiSession() failed, rc = 0x%08x (%s)\n", rc,
                octvc1_rc2string(rc));
  }
  return rc;
}
