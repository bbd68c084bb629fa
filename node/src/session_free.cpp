// Freeing a session: the last user asks the server and ends the local
// endpoints; a sharer that is not the last only lets go of the slot.
#include "node_lock.h"
#include "session_end.h"
#include "session_table.h"
#include "soap_link.h"

namespace zlqtc_node {

void end_legs(const zlqtc_rtp_session_t& slot, Leg a, Leg b) {
  void* const priv = slot.codec_req.usr_priv;
  auto end_leg = [&](Leg leg, const zlqtc_codec_request_leg_t& req, void* handle) {
    if (leg == Leg::endpoint) {
      g_init.destroy_rtp(priv, handle);
    } else if (leg == Leg::port && req.host_udp_port != 0 && g_init.release_rtp_port != nullptr) {
      g_init.release_rtp_port(priv, req.host_ip, req.host_udp_port, handle);
    }
  };
  end_leg(a, slot.codec_req.a, slot.codec_reply.tx_fd);
  end_leg(b, slot.codec_req.b, slot.codec_reply.rx_fd);
}

int free_on_server(const zlqtc_rtp_session_t& slot, const zlqtc_codec_reply_t& reply, Leg a, Leg b) {
  static const char* const self = "__zlqtc_free_transcoding_session";
  ZLQTC_DEBUG("%s: Freeing session RTP ID = 0x%08X\n", self, reply.codec_rtp_session_idx);
  int result = 0;
  int outcome = -1;
  bool refused = !slot_alive(&slot);
  int status = 0;
  // A new connection would reach a server that has already freed this
  // session and may have given its identity to someone else.
  if (!refused) status = link_free(reply, FreeRoute::this_connection_only, &outcome, &refused);
  if (refused) {
    ZLQTC_WARN("%s: session RTP ID = 0x%08X was freed with its lost connection\n", self,
               reply.codec_rtp_session_idx);
  } else if (status != 0 || outcome != 0) {
    ZLQTC_ERROR("%s: Error freeing session RTP ID = 0x%08X Soap=%i Result=%i\n", self,
                reply.codec_rtp_session_idx, status, outcome);
    if (status != 0) link_print_fault();
    result = status != 0 ? -1 : outcome;
  } else {
    ZLQTC_DEBUG("%s: Freed session RTP ID = 0x%08X OK\n", self, reply.codec_rtp_session_idx);
  }
  end_legs(slot, a, b);
  return result;
}

}  // namespace zlqtc_node

extern "C" {

int __zlqtc_free_transcoding_session(zlqtc_codec_reply_t* reply) {
  using namespace zlqtc_node;
  zlqtc_rtp_session_t* slot = nullptr;
  if (reply == nullptr || zlqtc_find_rtp_session(reply, &slot) != 0) return -1;
  int result = 0;
  if (slot->init == 1 || slot->init == 3)
    result = free_on_server(*slot, *reply, Leg::endpoint, Leg::endpoint);
  zlqtc_release_rtp_session(slot);
  link_end_exchange();
  return result;
}

int zlqtc_free_transcoding_session(zlqtc_codec_reply_t* reply) {
  std::lock_guard<std::mutex> hold(zlqtc_node::g_lock);
  return __zlqtc_free_transcoding_session(reply);
}

}  // extern "C"
