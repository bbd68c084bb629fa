// One answer per request.
#include "request_answers.h"

#include <poll.h>

#include "connection.h"
#include "zlq_soap/message_framing.h"

namespace zlqsrv {
namespace {

int HeaderRead(struct soap* soap) {
  AnswerTracking& t = ConnectionOf(soap)->answers;
  t.pending = true;
  return t.parse(soap);
}

int Respond(struct soap* soap, int status, ULONG64 length) {
  AnswerTracking& t = ConnectionOf(soap)->answers;
  t.pending = false;
  return t.respond(soap, status, length);
}

int MessageBegins(struct soap* soap) {
  AnswerTracking& t = ConnectionOf(soap)->answers;
  if (!t.pending) return t.message_begins(soap);
  // The framing tells why a request failed; one it read whole was no
  // request the service serves.
  if (zlq_soap::message_failure(soap).status != 0) return zlq_soap::fail_message(soap);
  soap->keep_alive = 0;
  return soap_set_sender_error(soap, "Request without a SOAP message", nullptr, 400);
}

// The runtime sends a fault only where this finds the peer able to take
// it. A peer that has stopped sending (half closed) after a request still
// reads its answer.
int PeerListens(struct soap* soap) {
  AnswerTracking& t = ConnectionOf(soap)->answers;
  if (!t.pending) return t.peer_listens != nullptr ? t.peer_listens(soap) : SOAP_OK;
  struct pollfd p = {soap->socket, POLLOUT, 0};
  if (poll(&p, 1, 0) != 1) return SOAP_EOF;
  return (p.revents & (POLLERR | POLLHUP | POLLNVAL)) == 0 && (p.revents & POLLOUT) != 0 ? SOAP_OK : SOAP_EOF;
}

}  // namespace

void AnswerEveryRequest(struct soap* soap, AnswerTracking& tracking) {
  tracking.parse = soap->fparse;
  soap->fparse = HeaderRead;
  tracking.respond = soap->fresponse;
  soap->fresponse = Respond;
  tracking.message_begins = soap->fprepareinitrecv;
  soap->fprepareinitrecv = MessageBegins;
  tracking.peer_listens = soap->fpoll;
  soap->fpoll = PeerListens;
}

}  // namespace zlqsrv
