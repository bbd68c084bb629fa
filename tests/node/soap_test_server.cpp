/*
 * Runs a gSOAP service on a thread of its own and lets a test script and inspect it. The
 * constructor binds, puts the recording callbacks in front of gSOAP's own and starts run(), which
 * accepts a connection and serves calls on it. The skeleton calls the ns1__ functions, which
 * convert the records and hand them to the server in g_server; that pointer is global, so one
 * instance may live at a time. Counters are atomic, while the byte logs and the freed list are
 * guarded by mu_.
 */
#include "soap_test_server.h"

#include <sys/socket.h>

#include <cstring>

#include "zlq_soap/soap_records.h"

namespace zlqtest {
namespace {

SoapTestServer* g_server = nullptr;  // the skeleton's handlers are free functions
size_t (*g_recv)(struct soap*, char*, size_t) = nullptr;
int (*g_send)(struct soap*, const char*, size_t) = nullptr;

size_t recording_recv(struct soap* soap, char* buf, size_t len) {
  size_t n = g_recv(soap, buf, len);
  g_server->record(true, buf, n);
  return n;
}

int recording_send(struct soap* soap, const char* data, size_t len) {
  // Recorded before sending, so a client that already has its response will find the bytes in
  // sent().
  g_server->record(false, data, len);
  return g_send(soap, data, len);
}

}  // namespace

SoapTestServer::SoapTestServer() {
  g_server = this;
  soap_ = soap_new2(SOAP_IO_KEEPALIVE, SOAP_IO_KEEPALIVE);
  soap_set_namespaces(soap_, zlq_soap_namespaces());
  soap_->max_keep_alive = 0;
  soap_->bind_flags = SO_REUSEADDR;
  soap_->accept_timeout = -100000;  // wake every 100 ms to see stop_
  soap_->recvfd = -1;               // no fallback to the standard streams without a socket
  soap_->sendfd = -1;
  if (!soap_valid_socket(soap_bind(soap_, "127.0.0.1", 0, 10))) {
    soap_print_fault(soap_, stderr);
    std::abort();
  }
  struct sockaddr_storage addr;
  socklen_t len = sizeof addr;
  // Port 0 in the bind let the system pick a free port; this reads back which one.
  getsockname(soap_->master, reinterpret_cast<struct sockaddr*>(&addr), &len);
  port_ = ntohs(reinterpret_cast<struct sockaddr_in*>(&addr)->sin_port);
  g_recv = soap_->frecv;
  g_send = soap_->fsend;
  soap_->frecv = recording_recv;
  soap_->fsend = recording_send;
  thread_ = std::thread([this] { run(); });
}

SoapTestServer::~SoapTestServer() {
  // The order matters: stop_ comes first, so that run() leaves its loops once the shutdown wakes a
  // blocked read. The join comes before the soap context and g_server go, as the thread uses both.
  stop_ = true;
  drop_connection();
  thread_.join();
  soap_destroy(soap_);
  soap_end(soap_);
  soap_free(soap_);
  g_server = nullptr;
}

void SoapTestServer::run() {
  while (!stop_) {
    if (!soap_valid_socket(soap_accept(soap_))) continue;
    ++connections_;
    // Stored before stop_ is tested again, so if the destructor came too early to find a
    // descriptor, the loop below still sees stop_ and ends.
    serving_fd_ = soap_->socket;
    while (!stop_) {
      if (soap_serve(soap_) == SOAP_OK && soap_valid_socket(soap_->socket)) continue;
      break;
    }
    serving_fd_ = -1;
    soap_force_closesock(soap_);
    soap_destroy(soap_);
    soap_end(soap_);
  }
}

std::string SoapTestServer::url() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::vector<uint32_t> SoapTestServer::freed() const {
  std::lock_guard<std::mutex> hold(mu_);
  return freed_;
}

std::string SoapTestServer::received() const {
  std::lock_guard<std::mutex> hold(mu_);
  return in_;
}

std::string SoapTestServer::sent() const {
  std::lock_guard<std::mutex> hold(mu_);
  return out_;
}

void SoapTestServer::clear_bytes() {
  std::lock_guard<std::mutex> hold(mu_);
  in_.clear();
  out_.clear();
}

void SoapTestServer::record(bool in, const char* data, size_t n) {
  std::lock_guard<std::mutex> hold(mu_);
  (in ? in_ : out_).append(data, n);
}

void SoapTestServer::drop_connection() {
  int fd = serving_fd_;
  // Shutdown rather than close: it wakes the server thread's read while the descriptor stays with
  // run() to close.
  if (fd >= 0) shutdown(fd, SHUT_RDWR);
}

int SoapTestServer::handle_create(const zlqtc_codec_request_t& req, zlqtc_codec_reply_t* reply) {
  // Scripted creates count too, so after one of them the default identity is 0x10002.
  const int n = creates_++;
  if (on_create) {
    on_create(req, reply);
  } else {
    reply->codec_module_session_idx = 1;
    reply->codec_rtp_session_idx = 0x10001u + static_cast<uint32_t>(n);
  }
  return SOAP_OK;
}

int SoapTestServer::handle_free(const zlqtc_codec_reply_t& reply) {
  ++frees_;
  {
    std::lock_guard<std::mutex> hold(mu_);
    freed_.push_back(reply.codec_rtp_session_idx);
  }
  return on_free ? on_free(reply) : 0;
}

}  // namespace zlqtest

extern "C" int ns1__zlqtc_create_transcoding_session(struct soap*, struct ns1__zlqtc_codec_request* codec_req,
                                                     struct ns1__zlqtc_codec_reply* codec_reply) {
  if (codec_req == nullptr) return SOAP_FAULT;
  zlqtc_codec_request_t req;
  zlq_soap::from_soap(*codec_req, &req);
  zlqtc_codec_reply_t reply;
  // Fields that a handler leaves unset travel as zeros.
  std::memset(&reply, 0, sizeof reply);
  int rc = zlqtest::g_server->handle_create(req, &reply);
  zlq_soap::to_soap(reply, codec_reply);
  return rc;
}

extern "C" int ns1__zlqtc_free_transcoding_session(struct soap* soap,
                                                   struct ns1__zlqtc_codec_reply* codec_reply, int* result) {
  if (codec_reply == nullptr) return SOAP_FAULT;
  zlqtc_codec_reply_t reply;
  zlq_soap::from_soap(*codec_reply, &reply);
  (void)soap;
  *result = zlqtest::g_server->handle_free(reply);
  // A refusal from on_free travels in result; the SOAP call itself still succeeds.
  return SOAP_OK;
}
