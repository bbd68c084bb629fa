// Creating a session: share a held session with a mirror request, or take a
// slot, reserve the host ports, ask the server, then have the application
// create its endpoints. Whatever fails gives back what this call made.
#include "node_lock.h"
#include "node_init.h"
#include "session_end.h"
#include "session_table.h"
#include "soap_link.h"

namespace zlqtc_node {
namespace {

void fill_crossed(const zlqtc_codec_reply_t& stored, zlqtc_codec_reply_t* reply) {
  reply->codec_module_session_idx = stored.codec_module_session_idx;
  reply->codec_rtp_session_idx = stored.codec_rtp_session_idx;
  reply->a = stored.b;
  reply->b = stored.a;
  reply->tx_fd = stored.rx_fd;
  reply->rx_fd = stored.tx_fd;
  reply->tx_iana = stored.rx_iana;
  reply->rx_iana = stored.tx_iana;
  reply->result = stored.result;
}

// Reserves a host port for one leg; the reply keeps the port beside the
// request, the handle in tx_fd or rx_fd.
int reserve_port(zlqtc_codec_request_leg_t* req, zlqtc_codec_reply_leg_t* rep, void** handle, void* priv) {
  int rc = g_init.create_rtp_port(priv, req->host_ip, &req->host_udp_port, handle);
  if (rc == 0) rep->host_udp_port = req->host_udp_port;
  return rc;
}

int create_locked(zlqtc_codec_request_t* request, zlqtc_codec_reply_t* reply) {
  zlqtc_rtp_session_t* slot = nullptr;
  if (zlqtc_get_existing_rtp_session(request, &slot) == 0) {
    fill_crossed(slot->codec_reply, reply);
    return 0;
  }
  if (zlqtc_get_free_rtp_session(&slot) != 0) return -1;
  slot->codec_req = *request;
  zlqtc_codec_request_t& req = slot->codec_req;
  zlqtc_codec_reply_t& rep = slot->codec_reply;
  void* const priv = req.usr_priv;
  Leg a = Leg::none;
  Leg b = Leg::none;

  int rc = reserve_port(&req.a, &rep.a, &rep.tx_fd, priv);
  if (rc == 0) {
    a = Leg::port;
    rc = reserve_port(&req.b, &rep.b, &rep.rx_fd, priv);
  }
  if (rc == 0) {
    b = Leg::port;
    zlqtc_codec_reply_t answer = rep;
    const char* lost = nullptr;
    const int status = link_create(req, &answer, &lost);
    const uint32_t connection = status == 0 ? link_current(&lost) : 0;
    if (status == 0 && answer.result == 0 && connection == 0) {
      // The server ended the connection with its answer, and with it the
      // session it had just made.
      ZLQTC_ERROR("Create Transcoding Session Error\n");
      link_print_fault(lost);
      rc = -1;
    } else if (status != 0 || answer.result != 0) {
      ZLQTC_ERROR("Create Transcoding Session Error\n");
      if (status != 0) link_print_fault();
      rc = status != 0 ? -1 : answer.result;
    } else {
      ZLQTC_DEBUG("%s: Created session RTP ID = 0x%08X\n", "zlqtc_create_transcoding_session",
                  answer.codec_rtp_session_idx);
      rep = answer;
      slot->server_rtp_index = answer.codec_rtp_session_idx;
      slot->server_mod_index = answer.codec_module_session_idx;
      slot_bind_connection(slot, connection);
    }
  }
  if (rc != 0) {
    end_legs(*slot, a, b);
    zlqtc_release_rtp_session(slot);
    return rc;
  }

  rc = g_init.create_rtp(priv, &req.a, &rep.a, &rep.tx_fd);
  if (rc == 0) {
    a = Leg::endpoint;
    rc = g_init.create_rtp(priv, &req.b, &rep.b, &rep.rx_fd);
    if (rc == 0) b = Leg::endpoint;
  }
  if (rc != 0) {
    free_on_server(*slot, rep, a, b);
    zlqtc_release_rtp_session(slot);
    return rc;
  }
  *request = req;
  *reply = rep;
  return 0;
}

}  // namespace
}  // namespace zlqtc_node

extern "C" int zlqtc_create_transcoding_session(zlqtc_codec_request_t* request, zlqtc_codec_reply_t* reply,
                                                int start_module) {
  (void)start_module;  // the server chooses the module
  if (request == nullptr || reply == nullptr) return -1;
  std::lock_guard<std::mutex> hold(zlqtc_node::g_lock);
  if (!zlqtc_node::ready_to_create()) return -1;
  const int rc = zlqtc_node::create_locked(request, reply);
  zlqtc_node::link_end_exchange();
  return rc;
}
