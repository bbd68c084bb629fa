// Arbitrary bytes as the server's HTTP answers: the input's parts, split at
// a line "=====", answer the requests of a connection in turn (a create and
// the free that follows its success), and then, from the first part again,
// a free on a connection of its own. No crash, no leak, and nothing half-made:
// every port and endpoint the library asked for is given back, every slot
// is free again.
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "soap_link.h"
#include "zlq_soap/soap_records.h"
#include "zlqtc/zlqtc_node.h"

namespace {

constexpr std::string_view kNextAnswer = "\n=====\n";

std::string_view g_input;  // answers not yet given
int g_peer = -1;           // the server's end of the connection
int g_outstanding = 0;     // ports and endpoints the application still holds
int (*g_runtime_send)(struct soap*, const char*, size_t) = nullptr;

void answer_next_request() {
  const size_t cut = g_input.find(kNextAnswer);
  const std::string_view answer = g_input.substr(0, cut);
  g_input = cut == std::string_view::npos ? std::string_view() : g_input.substr(cut + kNextAnswer.size());
  size_t off = 0;
  while (off < answer.size()) {
    ssize_t n = write(g_peer, answer.data() + off, answer.size() - off);
    if (n <= 0) std::abort();
    off += static_cast<size_t>(n);
  }
}

// Each request the library starts is answered with the next part.
int send_and_answer(struct soap* soap, const char* data, size_t len) {
  if (len >= 5 && std::memcmp(data, "POST ", 5) == 0) answer_next_request();
  return g_runtime_send(soap, data, len);
}

// The peer stays open until the next connection, so that a good answer
// leaves the connection usable; a short receive time-out ends an answer
// that stops early.
int connect_to_input(struct soap* soap, const char*, const char*, int) {
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) std::abort();
  if (g_peer >= 0) close(g_peer);
  g_peer = fds[1];
  soap->recv_timeout = -1000;  // microseconds
  if (soap->fsend != send_and_answer) {
    g_runtime_send = soap->fsend;
    soap->fsend = send_and_answer;
  }
  return fds[0];
}

int port_cb(void*, uint32_t, uint32_t* port, void** fd) {
  *port = 20000;
  *fd = &g_outstanding;
  ++g_outstanding;
  return 0;
}
int rtp_cb(void*, zlqtc_codec_request_leg_t*, zlqtc_codec_reply_leg_t*, void**) { return 0; }
int destroy_cb(void*, void* fd) {
  if (fd != &g_outstanding) std::abort();
  --g_outstanding;
  return 0;
}
int release_cb(void*, uint32_t, uint32_t, void* fd) { return destroy_cb(nullptr, fd); }

void init_once() {
  static bool done = false;
  if (done) return;
  done = true;
  zlqtc_init_cfg_t cfg;
  std::memset(&cfg, 0, sizeof cfg);
  cfg.create_rtp = rtp_cb;
  cfg.create_rtp_port = port_cb;
  cfg.destroy_rtp = destroy_cb;
  cfg.release_rtp_port = release_cb;
  int detected = 0;
  zlqtc_detect_init_modules(&cfg, &detected);
  zlqtc_node::link_set_connector(connect_to_input);
}

void fresh_connection(std::string_view input) {
  zlqtc_node::link_close();
  zlqtc_node::link_open();
  g_input = input;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;  // more than a socket buffer holds unread
  init_once();
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  fresh_connection(input);
  zlqtc_codec_request_t req;
  std::memset(&req, 0, sizeof req);
  req.a.codec_id = ZLQTC_CODEC_PCMU;
  req.a.ms = 20;
  req.b.codec_id = ZLQTC_CODEC_G729AB;
  req.b.ms = 20;
  zlqtc_codec_reply_t reply;
  std::memset(&reply, 0, sizeof reply);
  if (zlqtc_create_transcoding_session(&req, &reply, 0) == 0) zlqtc_free_transcoding_session(&reply);

  fresh_connection(input);
  int outcome = 0;
  bool refused = false;
  zlqtc_codec_reply_t to_free;
  std::memset(&to_free, 0, sizeof to_free);
  to_free.codec_rtp_session_idx = 0x10001;
  const int status =
      zlqtc_node::link_free(to_free, zlqtc_node::FreeRoute::any_connection, &outcome, &refused);
  if (status != 0 && outcome != -1 && outcome != 0) std::abort();  // a failed exchange reports no result
  zlqtc_node::link_end_exchange();

  if (g_outstanding != 0) std::abort();
  for (const zlqtc_rtp_session_t& slot : zlqtc_rtp_session_table)
    if (slot.init != 0) std::abort();
  return 0;
}
