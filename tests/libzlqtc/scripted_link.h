// A module context's command link over the packet-API tests' scripted
// transport (fake_transport.h): a real instance, connection and session,
// the instance's memory from calloc as the library's own open gives it.
#pragma once

#include <cstdlib>
#include <cstring>

#include "context/app_ctx.h"
#include "testsupport/fake_transport.h"

namespace zlqtest {

// The module's remote MAC: one that no host adapter has.
inline constexpr tOCT_UINT8 kScriptedModuleMac[6] = {0x00, 0x20, 0x30, 0x40, 0x50, 0x01};

// Opens ctx->PktApiInfo over `wire`; false when a step fails (what was made
// stays in the record). Close it with zlq_close_link_record.
inline bool OpenScriptedLink(fake::Wire& wire, tOCTVOCSAMPLES_APP_CTX* ctx, tOCT_UINT32 no_response_ms) {
  tOCTVC1_PKT_API_INST_INIT_PARMS parms = fake::LibraryParms(&wire);
  parms.ulNoResponseCmdTimeoutMs = no_response_ms;
  tOCTVC1_PKT_API_INST_GET_SIZE_PARMS size{&parms, 0};
  if (OctVc1PktApiInstGetSize(&size) != 0) return false;
  auto inst = static_cast<tPOCTVC1_PKT_API_INST>(std::calloc(1, size.ulRequiredSize));
  if (inst == nullptr) return false;
  if (OctVc1PktApiInstInit(inst, &parms) != 0) {
    std::free(inst);
    return false;
  }
  std::memcpy(ctx->abyProcessorCtrlMacAddr, fake::kLocalMac, 6);
  std::memcpy(ctx->abyVocalloCtrlMacAddr, kScriptedModuleMac, 6);
  tOCTVOCSAMPLES_PKT_API_INFO& link = ctx->PktApiInfo;
  link = tOCTVOCSAMPLES_PKT_API_INFO{};
  link.pPktApiInst = inst;
  tOCTVC1_PKT_API_CNCT_OPEN_PARMS cnct{};
  std::memcpy(cnct.abyRemoteMac, kScriptedModuleMac, 6);
  if (OctVc1PktApiCnctOpen(inst, &cnct) != 0) return false;
  link.pPktApiCnct = cnct.pConnection;
  tOCTVC1_PKT_API_SESS_OPEN_PARMS sess{};
  if (OctVc1PktApiSessOpen(cnct.pConnection, &sess) != 0) return false;
  link.pPktApiSess = sess.pSession;
  return true;
}

}  // namespace zlqtest
