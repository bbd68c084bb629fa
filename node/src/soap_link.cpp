// The library's SOAP context: one kept-alive connection, numbered so that
// sessions can tell whether the connection they were made on still stands.
#include "soap_link.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdio>

#include "server_url.h"
#include "soap_reply.h"
#include "zlq_soap/message_framing.h"
#include "zlq_soap/soap_records.h"

namespace zlqtc_node {
namespace {

struct soap* g_soap = nullptr;
connector_fn g_runtime_connect = nullptr;  // the runtime's own, saved at open
connector_fn g_connector = nullptr;        // replacement, when set
uint32_t g_connections = 0;                // connections opened so far
bool g_refuse_new = false;
bool g_refused = false;

SOAP_SOCKET counted_connect(struct soap* soap, const char* endpoint, const char* host, int port) {
  if (g_refuse_new) {
    g_refused = true;
    soap->error = SOAP_TCP_ERROR;
    return SOAP_INVALID_SOCKET;
  }
  connector_fn connect = g_connector != nullptr ? g_connector : g_runtime_connect;
  SOAP_SOCKET sk = connect(soap, endpoint, host, port);
  if (soap_valid_socket(sk)) ++g_connections;
  return sk;
}

constexpr char kUnasked[] = "Bytes after the reply that no request asked for";

// A kept-alive connection is idle between exchanges: readable means the
// server closed it or sent something nobody asked for. Either way it is
// no longer the connection our sessions live on: why, or null.
const char* unusable(int fd) {
  struct pollfd p = {fd, POLLIN, 0};
  int n = poll(&p, 1, 0);
  if (n == 0) return nullptr;
  if (n < 0) return errno == EINTR ? nullptr : kClosedWithReply;
  char c;
  ssize_t got = recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT);
  if (got > 0) return kUnasked;
  return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) ? nullptr : kClosedWithReply;
}

}  // namespace

bool link_open() {
  if (g_soap != nullptr) return true;
  g_soap = soap_new2(SOAP_IO_KEEPALIVE, SOAP_IO_KEEPALIVE);
  if (g_soap == nullptr) return false;
  soap_set_namespaces(g_soap, zlq_soap_namespaces());
  g_soap->max_keep_alive = 0;  // 0 keeps the connection for any number of requests
  // A peer gone between our check and our send must not kill the application.
  g_soap->socket_flags = MSG_NOSIGNAL;
  if (!zlq_soap::frame_messages(g_soap, zlq_soap::MessageKind::reply)) {
    link_close();
    return false;
  }
  g_runtime_connect = g_soap->fopen;
  g_soap->fopen = counted_connect;
  return true;
}

void link_close() {
  if (g_soap == nullptr) return;
  soap_destroy(g_soap);
  soap_end(g_soap);
  soap_free(g_soap);  // closes the connection
  g_soap = nullptr;
}

bool link_is_open() { return g_soap != nullptr; }

uint32_t link_current(const char** lost) {
  if (g_soap == nullptr || !soap_valid_socket(g_soap->socket)) return 0;
  const char* why = zlq_soap::holds_unread_input(g_soap) ? kUnasked : unusable(g_soap->socket);
  if (why != nullptr) {
    soap_force_closesock(g_soap);
    if (lost != nullptr) *lost = why;
    return 0;
  }
  return g_connections;
}

int link_create(const zlqtc_codec_request_t& request, zlqtc_codec_reply_t* reply, const char** lost) {
  *lost = nullptr;
  if (g_soap == nullptr) return SOAP_FATAL_ERROR;
  ns1__zlqtc_codec_request soap_request;
  zlq_soap::to_soap(request, &soap_request);
  ns1__zlqtc_codec_reply soap_reply;
  zlq_soap::to_soap(*reply, &soap_reply);
  zlq_soap::forget_message_failure(g_soap);
  int status = call_create(g_soap, server_url_now(), &soap_request, &soap_reply, lost);
  if (status != SOAP_OK) return status;
  // The runtime resets the unsent members while reading; the handles are ours.
  void* tx = reply->tx_fd;
  void* rx = reply->rx_fd;
  zlq_soap::from_soap(soap_reply, reply);
  reply->tx_fd = tx;
  reply->rx_fd = rx;
  return SOAP_OK;
}

int link_free(const zlqtc_codec_reply_t& reply, FreeRoute route, int* outcome, bool* refused) {
  *outcome = -1;
  *refused = false;
  if (g_soap == nullptr) return SOAP_FATAL_ERROR;
  ns1__zlqtc_codec_reply soap_reply;
  zlq_soap::to_soap(reply, &soap_reply);
  g_refuse_new = route == FreeRoute::this_connection_only;
  g_refused = false;
  zlq_soap::forget_message_failure(g_soap);
  int status = call_free(g_soap, server_url_now(), &soap_reply, outcome);
  g_refuse_new = false;
  *refused = g_refused;
  return status;
}

void link_print_fault(const char* cause) {
  if (g_soap == nullptr) return;
  // The runtime's own description of a reply the framing failed names no
  // cause ("Error 200 fault detected"): the framing's reason does.
  if (cause == nullptr) cause = zlq_soap::message_failure(g_soap).why;
  if (cause != nullptr && cause[0] != '\0') {
    std::fprintf(stderr, "Reply from the server failed: %s\n", cause);
  } else {
    soap_print_fault(g_soap, stderr);
  }
}

void link_end_exchange() {
  if (g_soap == nullptr) return;
  soap_destroy(g_soap);
  soap_end(g_soap);
}

void link_set_connector(connector_fn fn) { g_connector = fn; }

}  // namespace zlqtc_node
