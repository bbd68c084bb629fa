// Host set-up and removal on a module.
#include "cmds/host_setup.h"

#include <array>
#include <cstring>

#include "cmds/cmd_execute.h"
#include "cmds/oct_address.h"
#include "octvc1/octvc1_rc.h"

namespace {

// Voice profiles in the order they are programmed; the first four carry the
// PCM law of their index, the last serves every compressed codec.
constexpr std::array<tOCT_UINT32, 5> kProfileOrder{0, 2, 3, 1, 4};
// The one index in kProfileOrder for which ProgramProfile sets no PCM law.
constexpr tOCT_UINT32 kGeneralProfile = 4;

// The link the module answered on; null (logged) for a port it does not have.
tOCTVC1_HANDLE* ModuleLink(tOCTVOCSAMPLES_APP_CTX* ctx) {
  // The links are opened for ports 0 and 1 only, so a greater value must not be used as an index.
  if (ctx->vocallo_eth_port >= 2) {
    ZLQTC_ERROR("%s: Error: invalid module Ethernet port %u\n", ctx->MacAddrStr, ctx->vocallo_eth_port);
    return nullptr;
  }
  return &ctx->ahEthLinks[ctx->vocallo_eth_port];
}

// Adds the configured gateway on the given link. The stored handle later tells Destroy_Host_A that
// there is a gateway to remove; the removal command itself names the gateway by link and address.
int AddGateway(tOCTVOCSAMPLES_APP_CTX* ctx, const tOCTVC1_HANDLE& link) {
  auto cmd = octvc1::DefaultImage<tOCTVC1_NET_MSG_LINK_ADD_GATEWAY_CMD>();
  cmd.hLink = link;
  zlq_set_oct_ipv4_addr(&cmd.IpAddress, ctx->host_cfg->gateway_ip);
  tOCTVC1_NET_MSG_LINK_ADD_GATEWAY_RSP rsp;
  const tOCT_UINT32 rc = zlq_execute(ctx, cmd, rsp);
  if (rc != cOCTVC1_RC_OK) {
    ZLQTC_ERROR("Error: cOCTVC1_NET_MSG_LINK_ADD_GATEWAY failed rc = 0x%08x (%s)\n", rc,
                octvc1_rc2string(rc));
    return -1;
  }
  ctx->hGateway = rsp.hLink;
  return 0;
}

// Gives the module its own address and netmask on the link. hVocalloHost is written only on
// success, so after a failure there is no new host for Destroy_Host_A to close.
int OpenIpHost(tOCTVOCSAMPLES_APP_CTX* ctx, const tOCTVC1_HANDLE& link) {
  auto cmd = octvc1::DefaultImage<tOCTVC1_NET_MSG_LOCAL_HOST_OPEN_CMD>();
  zlq_set_oct_ipv4_addr(&cmd.IpAddress, ctx->vocallo_ip);
  zlq_set_oct_ipv4_addr(&cmd.NetworkMask, ctx->vocallo_ip_netmask);
  cmd.hLink = link;
  tOCTVC1_NET_MSG_LOCAL_HOST_OPEN_RSP rsp;
  const tOCT_UINT32 rc = zlq_execute(ctx, cmd, rsp);
  if (rc != cOCTVC1_RC_OK) {
    ZLQTC_ERROR("Error: cOCTVC1_NET_MSG_LOCAL_HOST_OPEN_CID failed rc = 0x%08x (%s)\n", rc,
                octvc1_rc2string(rc));
    return -1;
  }
  ctx->hVocalloHost = rsp.hLocalHost;
  ZLQTC_DEBUG("Create HOST %i: HostA=%i EthPort=%i 0x%08X (" ZLQTC_NIPV4_FMT ") 0x%08X\n",
              static_cast<int>(ctx->idx), static_cast<int>(ctx->hVocalloHost.aulHandle[0]),
              static_cast<int>(ctx->vocallo_eth_port), ctx->vocallo_ip, ZLQTC_NIPV4(ctx->vocallo_ip),
              ctx->vocallo_ip_netmask);
  return 0;
}

// The forwarder's destination is the processor's control MAC address and its source the module's
// own, so both must be in the context before this runs.
int OpenForwarder(tOCTVOCSAMPLES_APP_CTX* ctx) {
  auto cmd = octvc1::DefaultImage<tOCTVC1_CPP_MSG_FORWARD_OPEN_CMD>();
  std::memcpy(cmd.DestMacAddress.abyMacAddress, ctx->abyProcessorCtrlMacAddr,
              sizeof cmd.DestMacAddress.abyMacAddress);
  std::memcpy(cmd.SrcMacAddress.abyMacAddress, ctx->abyVocalloCtrlMacAddr,
              sizeof cmd.SrcMacAddress.abyMacAddress);
  tOCTVC1_CPP_MSG_FORWARD_OPEN_RSP rsp;
  const tOCT_UINT32 rc = zlq_execute(ctx, cmd, rsp);
  if (rc != cOCTVC1_RC_OK) {
    ZLQTC_ERROR("Error: cOCTVC1_CPP_MSG_FORWARD_OPEN_CID failed, rc = 0x%08x (%s)\n", rc,
                octvc1_rc2string(rc));
    return -1;
  }
  ctx->hForwarder = rsp.hForward;
  ctx->ulForwarderFifoId = rsp.ulFifoId;
  return 0;
}

// Sends one profile with the restore-default flag set, together with the silence suppression
// choice shared by all five profiles.
int ProgramProfile(tOCTVOCSAMPLES_APP_CTX* ctx, tOCT_UINT32 index, tOCT_BOOL32 silence) {
  auto cmd = octvc1::DefaultImage<tOCTVC1_VSPMP_VOC_MSG_MODULE_MODIFY_PROFILE_MC_CMD>();
  cmd.ulProfileIndex = index;
  cmd.ulRestoreDefaultFlag = 1;
  cmd.McProfile.ulTxEnableSilenceSuppressionFlag = silence;
  // The index doubles as the law: profile 2 is sent with PCM law 2, while profile 4 keeps the
  // value from the command's default image.
  if (index != kGeneralProfile) cmd.McProfile.ulPcmLaw = index;
  tOCTVC1_VSPMP_VOC_MSG_MODULE_MODIFY_PROFILE_MC_RSP rsp;
  const tOCT_UINT32 rc = zlq_execute(ctx, cmd, rsp);
  if (rc != cOCTVC1_RC_OK) {
    ZLQTC_ERROR("Error: cOCTVC1_VSPMP_VOC_MSG_MODULE_MODIFY_PROFILE_MC_CID failed rc = 0x%08x (%s)\n", rc,
                octvc1_rc2string(rc));
    return -1;
  }
  return 0;
}

}  // namespace

// Needs the Ethernet links open, because the gateway and the host are both created on the handle
// that ModuleLink returns. Nothing is rolled back here on failure; the handles recorded so far let
// Destroy_Host_A remove what exists.
int Create_Host_A(tOCTVOCSAMPLES_APP_CTX* ctx) {
  if (ctx == nullptr || ctx->host_cfg == nullptr) return -1;
  tOCT_BOOL32 silence = 0;
  // Any non-zero setting becomes exactly 1, the flag value sent to the module.
  if (ctx->host_cfg->silence_suppression != 0) {
    ZLQTC_WARN("%s: Enabling Silence Suppression\n", ctx->MacAddrStr);
    silence = 1;
  }
  const tOCTVC1_HANDLE* link = ModuleLink(ctx);
  if (link == nullptr) return -1;
  // The chain runs from left to right and stops at the first failure, so no step runs after one
  // that failed.
  if (AddGateway(ctx, *link) != 0 || OpenIpHost(ctx, *link) != 0 || OpenForwarder(ctx) != 0) return -1;
  // A failure leaves the earlier profiles programmed: if index 3 is refused, 0 and 2 have already
  // been changed.
  for (tOCT_UINT32 index : kProfileOrder) {
    if (ProgramProfile(ctx, index, silence) != 0) return -1;
  }
  return 0;
}

// Undoes Create_Host_A in reverse order and leaves the voice profiles as they are. Each handle is
// set to none only after its command succeeds, so a repeated call after a failure skips the
// finished steps and resumes at the one that failed.
int Destroy_Host_A(tOCTVOCSAMPLES_APP_CTX* ctx) {
  if (ctx == nullptr || ctx->host_cfg == nullptr) return -1;
  if (!zlq_handle_is_none(ctx->hForwarder)) {
    auto cmd = octvc1::DefaultImage<tOCTVC1_CPP_MSG_FORWARD_CLOSE_CMD>();
    cmd.hForward = ctx->hForwarder;
    tOCTVC1_CPP_MSG_FORWARD_CLOSE_RSP rsp;
    const tOCT_UINT32 rc = zlq_execute(ctx, cmd, rsp);
    if (rc != cOCTVC1_RC_OK) {
      ZLQTC_ERROR("Error: cOCTVC1_CPP_MSG_FORWARD_CLOSE_CID failed, rc = 0x%08x (%s)\n", rc,
                  octvc1_rc2string(rc));
      return -1;
    }
    zlq_set_handle_none(ctx->hForwarder);
  }
  if (!zlq_handle_is_none(ctx->hVocalloHost)) {
    auto cmd = octvc1::DefaultImage<tOCTVC1_NET_MSG_LOCAL_HOST_CLOSE_CMD>();
    cmd.hLocalHost = ctx->hVocalloHost;
    tOCTVC1_NET_MSG_LOCAL_HOST_CLOSE_RSP rsp;
    const tOCT_UINT32 rc = zlq_execute(ctx, cmd, rsp);
    if (rc != cOCTVC1_RC_OK) {
      ZLQTC_ERROR("Error: cOCTVC1_NET_MSG_LOCAL_HOST_CLOSE_CID failed (idx=%i) rc = 0x%08x (%s)\n",
                  static_cast<int>(ctx->idx), rc, octvc1_rc2string(rc));
      return -1;
    }
    zlq_set_handle_none(ctx->hVocalloHost);
  }
  // Tested before the link is looked up, so a module without a gateway returns 0 even if its port
  // number is invalid.
  if (zlq_handle_is_none(ctx->hGateway)) return 0;
  const tOCTVC1_HANDLE* link = ModuleLink(ctx);
  if (link == nullptr) return -1;
  auto cmd = octvc1::DefaultImage<tOCTVC1_NET_MSG_LINK_REMOVE_GATEWAY_CMD>();
  cmd.hLink = *link;
  // The address must be the one AddGateway used, so host_cfg and the module's port must not change
  // between set-up and removal.
  zlq_set_oct_ipv4_addr(&cmd.IpAddress, ctx->host_cfg->gateway_ip);
  tOCTVC1_NET_MSG_LINK_REMOVE_GATEWAY_RSP rsp;
  const tOCT_UINT32 rc = zlq_execute(ctx, cmd, rsp);
  if (rc != cOCTVC1_RC_OK) {
    ZLQTC_ERROR("Error: cOCTVC1_NET_MSG_LINK_REMOVE_GATEWAY failed rc = 0x%08x (%s)\n", rc,
                octvc1_rc2string(rc));
    return -1;
  }
  zlq_set_handle_none(ctx->hGateway);
  return 0;
}
