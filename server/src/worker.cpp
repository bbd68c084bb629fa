// One worker per connection: serve until the connection ends, then free what
// the connection still holds.
#include <pthread.h>

#include "connection.h"
#include "log.h"
#include "zlq_soap/message_framing.h"
#include "zlq_soap/soap_records.h"
#include "zlqtc/zlqtc_session.h"

namespace zlqsrv {

namespace {

// After each served request: its data is no longer needed, so a long-lived
// connection does not accumulate every request it ever served.
int ReleaseRequest(struct soap* soap) {
  soap_destroy(soap);
  soap_end(soap);
  return SOAP_OK;
}

}  // namespace

Connection* ConnectionOf(struct soap* soap) { return static_cast<Connection*>(soap->user); }

void ServeConnection(struct soap* soap, Connection& connection) {
  soap->user = &connection;
  soap->fserveloop = ReleaseRequest;
  // Each request is read no further than its end, so that one sent with
  // the one before it is served in turn; the bound counts what it brings.
  // Without memory for that, the connection is closed unserved.
  const bool framed = zlq_soap::frame_messages(soap, zlq_soap::MessageKind::request, kMaxRequestBytes);
  if (framed) {
    // A request left unanswered is answered before the lingering close.
    LingerOnClose(soap, connection.lingering);
    AnswerEveryRequest(soap, connection.answers);
  }
  while (framed && soap_serve(soap) == SOAP_OK) {
    ZLQSRV_LOG(ZLQTC_LOGLEVEL_DEBUG, "request served\n");
    ReleaseRequest(soap);
    // A request that ended its connection (Connection: close, HTTP/1.0)
    // returns SOAP_OK with the socket closed: the connection is over.
    if (!soap_valid_socket(soap->socket)) break;
  }
  ReleaseRequest(soap);
  const bool over_bound = framed && zlq_soap::message_failure(soap).status == 413;
  soap_free(soap);  // closes the connection and frees the copy
  if (over_bound) {
    ZLQSRV_LOG(ZLQTC_LOGLEVEL_ERROR, "Error: request over %zu bytes refused, connection closed\n",
               kMaxRequestBytes);
  }
  EndSessions(connection);
}

void EndSessions(Connection& connection) {
  zlqtc_free_transcoding_sessions_by_tag(connection.tag);
  connection.sessions.clear();
}

void* process_request(void* context) {
  Connection connection;
  connection.tag = static_cast<std::uint64_t>(pthread_self());
  ServeConnection(static_cast<struct soap*>(context), connection);
  ZLQSRV_LOG(ZLQTC_LOGLEVEL_DEBUG, "Thread Ended\n");
  return nullptr;
}

}  // namespace zlqsrv
