// The module's two Ethernet links.
#include "cmds/cmd_execute.h"
#include "cmds/module_maint.h"

namespace {

// Opens and closes the links on both Ethernet ports, with ahEthLinks as the shared record: a
// handle other than none stands for an open link. Opening resets that record first, so links from
// an earlier call must be closed before it.
constexpr tOCT_UINT32 kEthPorts = 2;

}  // namespace

extern "C" {

int zlqtc_open_eth_links(tOCTVOCSAMPLES_APP_CTX* AppCtx) {
  if (AppCtx == nullptr) return -1;
  // The links named here are the ones this call opens; a failure closes
  // exactly those.
  for (tOCTVC1_HANDLE& link : AppCtx->ahEthLinks) zlq_set_handle_none(link);
  for (tOCT_UINT32 port = 0; port < kEthPorts; ++port) {
    auto cmd = octvc1::DefaultImage<tOCTVC1_NET_MSG_ETH_LINK_OPEN_CMD>();
    cmd.ulEthPort = port;
    cmd.IPv4.ulEnableFlag = 1;
    cmd.IPv6.ulEnableFlag = 1;
    tOCTVC1_NET_MSG_ETH_LINK_OPEN_RSP rsp;
    const tOCT_UINT32 rc = zlq_execute(AppCtx, cmd, rsp);
    if (rc != cOCTVC1_RC_OK) {
      ZLQTC_ERROR("Error: cOCTVC1_NET_MSG_ETH_LINK_OPEN_CID failed (Ethernet %u), rc = 0x%08x (%s)\n", port,
                  rc, octvc1_rc2string(rc));
      // The failed port's handle is still none and is skipped: when port 1 fails, only port 0 is
      // closed. The result is -1 whatever this close returns.
      zlqtc_close_eth_links(AppCtx);
      return -1;
    }
    AppCtx->ahEthLinks[port] = rsp.hEthLink;
  }
  return 0;
}

int zlqtc_close_eth_links(tOCTVOCSAMPLES_APP_CTX* AppCtx) {
  if (AppCtx == nullptr) return -1;
  for (tOCT_UINT32 port = 0; port < kEthPorts; ++port) {
    tOCTVC1_HANDLE& link = AppCtx->ahEthLinks[port];
    if (zlq_handle_is_none(link)) continue;
    auto cmd = octvc1::DefaultImage<tOCTVC1_NET_MSG_ETH_LINK_CLOSE_CMD>();
    cmd.hEthLink = link;
    tOCTVC1_NET_MSG_ETH_LINK_CLOSE_RSP rsp;
    const tOCT_UINT32 rc = zlq_execute(AppCtx, cmd, rsp);
    if (rc != cOCTVC1_RC_OK) {
      ZLQTC_ERROR("Error: cOCTVC1_NET_MSG_ETH_LINK_CLOSE_CID failed (Ethernet %u), rc = 0x%08x (%s)\n", port,
                  rc, octvc1_rc2string(rc));
      // A failure on port 0 leaves port 1 untried. The handle is kept, so a later call tries the
      // same link again.
      return -1;
    }
    zlq_set_handle_none(link);
  }
  return 0;
}

}  // extern "C"
