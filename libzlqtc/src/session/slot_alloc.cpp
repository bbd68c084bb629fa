// Slot allocation and release on a module.
#include "session/slot_alloc.h"

#include <array>
#include <cstdio>

#include "codec/codec_map.h"
#include "session/module_choice.h"
#include "session/port_pool.h"

namespace {

// What one leg of an allocation has made so far.
struct LegProgress {
  bool module_port = false;
  bool host_port = false;  // create_rtp_port succeeded
  bool endpoint = false;   // create_rtp succeeded
};

// One leg as slot allocation sees it.
struct Leg {
  zlqtc_codec_request_leg_t& request;
  zlqtc_codec_reply_leg_t& reply;
  zlqtc_rtp_profile_t& side;
  void*& rtp_fd;
  char label;
  LegProgress progress;
};

tOCTVOCSAMPLES_APP_CTX_RTP_SESSION* TakeFreeSlot(tOCTVOCSAMPLES_APP_CTX& ctx) REQUIRES(ctx.lock) {
  for (std::uint32_t tries = 0; tries < kZlqMaxSessions; ++tries) {
    ctx.rtp_session_id_next = ctx.rtp_session_id_next >= kZlqMaxSessions ? 1 : ctx.rtp_session_id_next + 1;
    tOCTVOCSAMPLES_APP_CTX_RTP_SESSION& slot = ctx.rtp_session_idx[ctx.rtp_session_id_next];
    if (slot.init == kZlqSlotFree) {
      slot.init = kZlqSlotHeld;
      slot.idx = static_cast<std::uint16_t>(ctx.rtp_session_id_next);
      slot.ctx = &ctx;
      return &slot;
    }
  }
  return nullptr;
}

// The module's half of a leg: codec codes, a module port, the side reset
// for it and the reply's module address; 0 or the zlqtc_error_codes reason.
int OpenModuleSide(tOCTVOCSAMPLES_APP_CTX& ctx, int profile, Leg& leg) REQUIRES(ctx.lock) {
  std::uint32_t iana = 0;
  std::uint32_t vocallo_code = 0;
  if (zlq_map_codecid_to_iana(leg.request.codec_id, &iana, &vocallo_code) != 0)
    return ZLTC_ERROR_INVALID_CODEC_ID_TO_IANA;
  const int port = zlq_get_next_vocallo_port(&ctx);
  if (port < 0) return ZLTC_ERROR_ALL_CHANNELS_BUSY;
  leg.progress.module_port = true;

  zlqtc_rtp_profile_t& side = leg.side;
  side = zlqtc_rtp_profile_t{};
  zlq_set_handle_none(side.hVocTerm);
  zlq_set_handle_none(side.hRtpSession);
  side.Profile = static_cast<std::uint32_t>(profile);
  side.RTPMemberUdp = static_cast<std::uint32_t>(port);
  side.codec_id = leg.request.codec_id;
  side.ms = leg.request.ms;
  side.vocallo_code = vocallo_code;
  side.iana_code = iana;
  leg.reply.codec_ip = ctx.vocallo_ip;
  leg.reply.codec_netmask = ctx.vocallo_ip_netmask;
  leg.reply.codec_udp_port = side.RTPMemberUdp;
  leg.reply.iana_code = iana;
  return 0;
}

// The host address of a leg: the interface's own where the request names
// none, written into the request and the reply.
void SetHostAddress(const tOCTVOCSAMPLES_APP_CTX& ctx, Leg& leg) {
  if (leg.request.host_ip == 0) leg.request.host_ip = ctx.host_cfg->host_ip;
  if (leg.request.host_netmask == 0) leg.request.host_netmask = ctx.host_cfg->host_ip_netmask;
  leg.reply.host_ip = leg.request.host_ip;
  leg.reply.host_netmask = leg.request.host_netmask;
  ZLQTC_DEBUG("%s(): AppCtx create rtp on host 0x%08X\n", "zlq_get_available_rtp_session_ctx",
              ctx.host_cfg->host_ip);
}

// The application's half of a leg, outside server mode: its host port
// (create_rtp_port), then its RTP endpoint (create_rtp); 0 or the
// zlqtc_error_codes reason.
int OpenAppEndpoint(void* usr_priv, Leg& leg) {
  if (!zlq_server_mode()) {
    if (g_init.create_rtp_port == nullptr ||
        g_init.create_rtp_port(usr_priv, leg.request.host_ip, &leg.request.host_udp_port, &leg.rtp_fd) != 0) {
      return ZLTC_ERROR_CREATE_RTP_PORT;
    }
    leg.progress.host_port = true;
  }
  // In server mode the port came with the request; the reply carries it back.
  leg.reply.host_udp_port = leg.request.host_udp_port;
  if (!zlq_server_mode()) {
    if (g_init.create_rtp == nullptr ||
        g_init.create_rtp(usr_priv, &leg.request, &leg.reply, &leg.rtp_fd) != 0) {
      return ZLTC_ERROR_CREATE_RTP;
    }
    leg.progress.endpoint = true;
  }
  return 0;
}

// The module side aimed at the application's endpoint, and named.
void AimSideAtEndpoint(Leg& leg) {
  zlqtc_rtp_profile_t& side = leg.side;
  side.host_ip = leg.request.host_ip;
  side.host_port = leg.request.host_udp_port;
  std::snprintf(side.name, sizeof side.name, "%c-CodecID-%s Iana=%i", leg.label,
                ZLQTC_CODEC_ID_DECODE(side.codec_id), static_cast<int>(side.iana_code));
}

// Module side and reply leg, then the application's endpoint; 0 or the
// zlqtc_error_codes reason.
int OpenLeg(tOCTVOCSAMPLES_APP_CTX& ctx, void* usr_priv, int profile, Leg& leg) REQUIRES(ctx.lock) {
  if (const int why = OpenModuleSide(ctx, profile, leg); why != 0) return why;
  SetHostAddress(ctx, leg);
  if (const int why = OpenAppEndpoint(usr_priv, leg); why != 0) return why;
  AimSideAtEndpoint(leg);
  return 0;
}

// Undoes a failed allocation: the application's endpoints (or, where none
// was made yet, its reserved host ports), the module ports and the slot.
void GiveBack(tOCTVOCSAMPLES_APP_CTX& ctx, tOCTVOCSAMPLES_APP_CTX_RTP_SESSION& slot, void* usr_priv,
              std::array<Leg, 2>& legs) REQUIRES(ctx.lock) {
  for (Leg& leg : legs) {
    if (leg.progress.endpoint) {
      if (g_init.destroy_rtp != nullptr) g_init.destroy_rtp(usr_priv, leg.rtp_fd);
    } else if (leg.progress.host_port && g_init.release_rtp_port != nullptr) {
      g_init.release_rtp_port(usr_priv, leg.request.host_ip, leg.request.host_udp_port, leg.rtp_fd);
    }
    if (leg.progress.module_port) zlq_free_vocallo_port(&ctx, leg.side.RTPMemberUdp);
  }
  slot.rtp_fd_a = nullptr;
  slot.rtp_fd_b = nullptr;
  slot.init = kZlqSlotFree;
}

}  // namespace

tOCTVOCSAMPLES_APP_CTX_RTP_SESSION* zlq_get_available_rtp_session_ctx(tOCTVOCSAMPLES_APP_CTX* ctx,
                                                                      zlqtc_codec_request_t* request,
                                                                      bool verified,
                                                                      zlqtc_codec_reply_t* reply,
                                                                      int* reason) {
  int why = ZLTC_ERROR_INVALID_CODEC_REQ;
  tOCTVOCSAMPLES_APP_CTX_RTP_SESSION* slot = nullptr;
  int profile_a = -1;
  int profile_b = -1;
  if (ctx == nullptr || request == nullptr || reply == nullptr || !verified) {
    why = ZLTC_ERROR_INVALID_CODEC_REQ;
  } else if ((profile_a = zlq_map_codecid_to_profile_index(&request->a)) < 0) {
    why = ZLTC_ERROR_INVALID_CODEC_ID_A_IN_CODEC_REQ;
  } else if ((profile_b = zlq_map_codecid_to_profile_index(&request->b)) < 0) {
    why = ZLTC_ERROR_INVALID_CODEC_ID_B_IN_CODEC_REQ;
  } else if ((slot = TakeFreeSlot(*ctx)) == nullptr) {
    why = ZLTC_ERROR_ALL_CHANNELS_BUSY;
  } else {
    // Handles of an earlier session on this slot must not reach this one.
    slot->rtp_fd_a = nullptr;
    slot->rtp_fd_b = nullptr;
    std::array<Leg, 2> legs{Leg{request->a, reply->a, slot->rtp_a, slot->rtp_fd_a, 'A', {}},
                            Leg{request->b, reply->b, slot->rtp_b, slot->rtp_fd_b, 'B', {}}};
    why = OpenLeg(*ctx, request->usr_priv, profile_a, legs[0]);
    if (why == 0) why = OpenLeg(*ctx, request->usr_priv, profile_b, legs[1]);
    if (why != 0) {
      GiveBack(*ctx, *slot, request->usr_priv, legs);
      slot = nullptr;
    }
  }
  if (slot == nullptr) {
    if (reason != nullptr) *reason = why;
    return nullptr;
  }
  slot->tag = request->tag;
  slot->cfg = *request;
  ZLQTC_DEBUG("Got RTP Session id=%i Audp=%i Budp=%i rses %p  ctx %p\n", static_cast<int>(slot->idx),
              static_cast<int>(slot->rtp_a.RTPMemberUdp), static_cast<int>(slot->rtp_b.RTPMemberUdp),
              static_cast<void*>(slot), static_cast<void*>(ctx));
  if (reason != nullptr) *reason = 0;
  return slot;
}

void zlq_reset_rtp_session_ctx(tOCTVOCSAMPLES_APP_CTX_RTP_SESSION* slot) {
  if (slot == nullptr || slot->ctx == nullptr) return;
  slot->ctx->lock.AssertHeld();
  zlq_free_vocallo_port(slot->ctx, slot->rtp_a.RTPMemberUdp);
  zlq_free_vocallo_port(slot->ctx, slot->rtp_b.RTPMemberUdp);
  slot->rtp_fd_a = nullptr;
  slot->rtp_fd_b = nullptr;
  slot->init = kZlqSlotFree;
}
