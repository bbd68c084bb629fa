// Test client of the service.
#include "soap_client.h"

#include <cstring>

#include "zlq_soap/soap_records.h"

namespace zlqtest {

namespace {

// gSOAP's own header writer, the same for every context.
int (*g_post_header)(struct soap*, const char*, const char*) = nullptr;

// A plain HTTP/1.0 client names no Connection: gSOAP always would.
int PostHeaderWithoutConnection(struct soap* soap, const char* key, const char* value) {
  // SOAP_OK without writing lets gSOAP carry on with the remaining headers.
  if (key != nullptr && std::strcmp(key, "Connection") == 0) return SOAP_OK;
  return g_post_header(soap, key, value);
}

}  // namespace

// Only kKeepAlive asks gSOAP to keep the connection, for input and output alike; the two other
// modes start from a plain context.
SoapClient::SoapClient(std::string endpoint, int timeout_seconds, HttpEnd end)
    : endpoint_(std::move(endpoint)),
      soap_(end == HttpEnd::kKeepAlive ? soap_new2(SOAP_IO_KEEPALIVE, SOAP_IO_KEEPALIVE) : soap_new()) {
  soap_set_namespaces(soap_, zlq_soap_namespaces());
  // Sending on a connection the server has closed then returns an error instead of raising
  // SIGPIPE, which would end the test program.
  soap_->socket_flags = MSG_NOSIGNAL;
  soap_->connect_timeout = timeout_seconds;
  soap_->recv_timeout = timeout_seconds;
  soap_->send_timeout = timeout_seconds;
  if (end == HttpEnd::kHttp10) {
    soap_->http_version = "1.0";
    // The original writer must be saved before it is replaced, as the replacement calls it for the
    // other headers.
    g_post_header = soap_->fposthdr;
    soap_->fposthdr = PostHeaderWithoutConnection;
  }
}

SoapClient::~SoapClient() {
  // The context goes last, because the two calls before it release objects and data that it
  // manages.
  soap_destroy(soap_);
  soap_end(soap_);
  soap_free(soap_);
}

int SoapClient::Create(const zlqtc_codec_request_t& request, zlqtc_codec_reply_t* reply) {
  ns1__zlqtc_codec_request soap_request;
  zlq_soap::to_soap(request, &soap_request);
  ns1__zlqtc_codec_reply soap_reply{};
  const int status = soap_call_ns1__zlqtc_create_transcoding_session(soap_, endpoint_.c_str(), "",
                                                                     &soap_request, &soap_reply);
  // The reply is converted before the cleanup below, which frees memory that soap_reply may point
  // into. This happens whatever the status, so callers check the status first.
  zlq_soap::from_soap(soap_reply, reply);
  soap_destroy(soap_);
  soap_end(soap_);
  return status;
}

int SoapClient::Free(std::uint32_t session_id, int* result) {
  ns1__zlqtc_codec_reply wire{};
  // The session id is the only field filled in; the rest of the record goes out as zeros.
  wire.codec_rtp_session_idx = session_id;
  int out = -1;
  const int status = soap_call_ns1__zlqtc_free_transcoding_session(soap_, endpoint_.c_str(), "", &wire, &out);
  *result = out;
  soap_destroy(soap_);
  soap_end(soap_);
  return status;
}

void SoapClient::Close() { soap_closesock(soap_); }

zlqtc_codec_request_t PcmuPcma(std::uint32_t port_a, std::uint32_t port_b) {
  zlqtc_codec_request_t request{};
  request.a.codec_id = ZLQTC_CODEC_PCMU;
  request.a.ms = 20;
  request.a.host_udp_port = port_a;
  request.b.codec_id = ZLQTC_CODEC_PCMA;
  request.b.ms = 20;
  request.b.host_udp_port = port_b;
  return request;
}

}  // namespace zlqtest
