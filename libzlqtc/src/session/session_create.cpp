// Session creation: module choice, slot, both sides, the connection between
// them, and the reply that tells the caller where to send media.
#include "session/module_choice.h"
#include "session/session_free.h"
#include "session/session_side.h"
#include "session/slot_alloc.h"
#include "zlqtc/zlqtc_session.h"

namespace {

// The reply leg that names one stored side, for the user on the other end.
void FillSharedLeg(zlqtc_codec_reply_leg_t& out, const tOCTVOCSAMPLES_APP_CTX& ctx,
                   const zlqtc_rtp_profile_t& side, const zlqtc_codec_request_leg_t& stored_request_leg) {
  out.codec_ip = ctx.vocallo_ip;
  out.codec_netmask = ctx.vocallo_ip_netmask;
  out.codec_udp_port = side.RTPMemberUdp;
  out.iana_code = side.iana_code;
  out.host_ip = stored_request_leg.host_ip;
  out.host_netmask = stored_request_leg.host_netmask;
  out.host_udp_port = stored_request_leg.host_udp_port;
}

// A reverse-direction request shares the stored session with its legs
// crossed.
void FillFromExisting(zlqtc_codec_reply_t& reply, const tOCTVOCSAMPLES_APP_CTX& ctx,
                      const tOCTVOCSAMPLES_APP_CTX_RTP_SESSION& slot) {
  ZLQTC_DEBUG("Creating From Existing Session !\n");
  FillSharedLeg(reply.a, ctx, slot.rtp_b, slot.cfg.b);
  FillSharedLeg(reply.b, ctx, slot.rtp_a, slot.cfg.a);
  reply.tx_fd = slot.rtp_fd_b;
  reply.tx_iana = slot.rtp_b.iana_code;
  reply.rx_fd = slot.rtp_fd_a;
  reply.rx_iana = slot.rtp_a.iana_code;
}

// Opens both sides of a fresh slot and connects them; 0 or the reason.
int OpenSession(tOCTVOCSAMPLES_APP_CTX_RTP_SESSION& slot) {
  if (CreateRTPSessionSide(&slot, &slot.rtp_a) != 0) {
    ZLQTC_ERROR("CreateRTPSessionSide A failed !\n");
    return ZLTC_ERROR_FAILED_TO_CREATE_RTP_SESSION;
  }
  if (CreateRTPSessionSide(&slot, &slot.rtp_b) != 0) {
    ZLQTC_ERROR("CreateRTPSessionSide B failed !\n");
    return ZLTC_ERROR_FAILED_TO_CREATE_RTP_SESSION;
  }
  if (ConnectTerms(&slot, &slot.rtp_a, &slot.rtp_b) != 0) {
    ZLQTC_ERROR("ConnectTerms failed !\n");
    return ZLTC_ERROR_FAILED_TO_CONNECT_TERMS;
  }
  return 0;
}

// Everything after module choice, with the chosen module's lock held; 0 or
// the reason, with what was made undone.
int CreateOnModule(tOCTVOCSAMPLES_APP_CTX& ctx, zlqtc_codec_request_t& request, bool verified,
                   zlqtc_codec_reply_t& reply, tOCTVOCSAMPLES_APP_CTX_RTP_SESSION*& slot) REQUIRES(ctx.lock) {
  if (zlq_inc_app_ctx(&ctx) != 0) {
    ZLQTC_CRIT("%s: zlq_inc_app_ctx failed (should never happen)!\n", ctx.MacAddrStr);
    return ZLTC_ERROR_INTERNAL_LOGIC_ERROR;
  }
  int reason = ZLTC_ERROR_ALL_CHANNELS_BUSY;
  slot = zlq_get_available_rtp_session_ctx(&ctx, &request, verified, &reply, &reason);
  if (slot == nullptr) {
    zlq_dec_app_ctx(&ctx);
    ZLQTC_ERROR("zlq_get_available_rtp_session_ctx failed !\n");
    return reason;
  }
  reason = OpenSession(*slot);
  if (reason != 0) {
    __zlqtc_free_transcoding_session(&ctx, slot);  // also lowers the count and gives back the endpoints
    return reason;
  }
  ZLQTC_DEBUG("Creating From New Session !\n");
  reply.tx_fd = slot->rtp_fd_a;
  reply.tx_iana = slot->rtp_a.iana_code;
  reply.rx_fd = slot->rtp_fd_b;
  reply.rx_iana = slot->rtp_b.iana_code;
  return 0;
}

}  // namespace

extern "C" int zlqtc_create_transcoding_session(zlqtc_codec_request_t* request, zlqtc_codec_reply_t* reply,
                                                int start_module) {
  if (request == nullptr || reply == nullptr) return ZLTC_ERROR;
  reply->result = ZLTC_ERROR;
  // Checked once; an invalid request shares nothing, and is refused once a
  // module is chosen (with none ready, the module choice's answer stands).
  const bool verified = zlq_verify_codec_req(request) == 0;
  ZlqChosenModule chosen;
  if (zlq_get_host_ready_app_ctx_lock_check_existing(&chosen, request, verified, start_module) != 0) {
    ZLQTC_ERROR("ZLQTC: failed all channels busy: start_module=%i!\n", start_module);
    reply->result = ZLTC_ERROR_ALL_CHANNELS_BUSY;
    return ZLTC_ERROR;
  }
  tOCTVOCSAMPLES_APP_CTX& ctx = *chosen.ctx;
  ctx.lock.AssertHeld();  // chosen.lock holds it
  tOCTVOCSAMPLES_APP_CTX_RTP_SESSION* slot = chosen.existing;
  if (slot != nullptr) {
    FillFromExisting(*reply, ctx, *slot);
  } else {
    const int reason = CreateOnModule(ctx, *request, verified, *reply, slot);
    if (reason != 0) {
      reply->result = reason;
      return ZLTC_ERROR;  // the module's lock goes with `chosen`
    }
  }
  reply->codec_module_session_idx = ctx.idx;
  reply->codec_rtp_session_idx = zlqtc_set_rtp_session_id(slot, ctx.idx);
  reply->result = ZLTC_OK;
  return ZLTC_OK;
}
