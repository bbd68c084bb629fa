// One answer per request.
#include "request_answers.h"

#include <sys/socket.h>

#include <cstdio>

#include "connection.h"
#include "zlq_soap/message_framing.h"

namespace zlqsrv {
namespace {

// As the runtime words the statuses it writes itself.
const char* ReasonPhrase(int status) {
  switch (status) {
    case 411:
      return "Length Required";
    case 413:
      return "Request Entity Too Large";
    case 414:
      return "Request-URI Too Large";
    case 501:
      return "Not Implemented";
    default:
      return "Bad Request";
  }
}

// A byte of the current request has come, and it has had no answer.
bool Unanswered(struct soap* soap, const AnswerTracking& t) {
  return !t.answered && zlq_soap::message_state(soap) != zlq_soap::MessageReader::State::idle;
}

// Answers the current request with its status and reason as plain text and
// ends the connection's keep-alive. The runtime has no message of its own
// under way here, so nothing of its output is interleaved.
void AnswerUnanswered(struct soap* soap, AnswerTracking& t) {
  t.answered = true;
  soap->keep_alive = 0;
  zlq_soap::MessageReader::Failure f = zlq_soap::message_failure(soap);
  if (f.status == 0) f = {400, "Request without a SOAP message"};
  char answer[256];
  const int n =
      std::snprintf(answer, sizeof answer,
                    "HTTP/1.1 %d %s\r\nContent-Type: text/plain; charset=utf-8\r\n"
                    "Content-Length: %zu\r\nConnection: close\r\n\r\n%s\n",
                    f.status, ReasonPhrase(f.status), std::char_traits<char>::length(f.why) + 1, f.why);
  if (n > 0 && static_cast<std::size_t>(n) < sizeof answer)
    send(soap->socket, answer, static_cast<std::size_t>(n), MSG_NOSIGNAL);
}

int Respond(struct soap* soap, int status, ULONG64 length) {
  AnswerTracking& t = ConnectionOf(soap)->answers;
  t.answered = true;
  return t.respond(soap, status, length);
}

// A request still unanswered when the next message would begin is
// answered, and the connection ends without reading further.
int MessageBegins(struct soap* soap) {
  AnswerTracking& t = ConnectionOf(soap)->answers;
  if (Unanswered(soap, t)) {
    AnswerUnanswered(soap, t);
    return soap->error = SOAP_STOP;
  }
  // A request that fails after its answer (a trailer over the bound) has
  // had it: no new request begins, and it gets no second one.
  const int rc = t.message_begins(soap);
  if (rc == SOAP_OK) t.answered = false;
  return rc;
}

// The runtime shuts a connection down before it closes it: a request it
// left unanswered (it ended the connection on its own, or met the end of
// input where a request failed at its first byte) is answered first.
int ShutDown(struct soap* soap, SOAP_SOCKET socket, int how) {
  AnswerTracking& t = ConnectionOf(soap)->answers;
  if (Unanswered(soap, t)) AnswerUnanswered(soap, t);
  return t.shutdown(soap, socket, how);
}

}  // namespace

void AnswerEveryRequest(struct soap* soap, AnswerTracking& tracking) {
  tracking.respond = soap->fresponse;
  soap->fresponse = Respond;
  tracking.message_begins = soap->fprepareinitrecv;
  soap->fprepareinitrecv = MessageBegins;
  tracking.shutdown = soap->fshutdownsocket;
  soap->fshutdownsocket = ShutDown;
}

}  // namespace zlqsrv
