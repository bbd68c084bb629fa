// Every request read on a connection gets exactly one answer, in order. A
// request of which a byte came but that the runtime neither served nor
// answered (a body without a SOAP message, an empty one, one whose framing
// failed before the runtime saw any of it, at its first byte even) is
// answered with an error status before anything more is read, or before
// its connection closes, and the connection then ends; so no request is
// met with silence and none takes another's answer.
#pragma once

#include "stdsoap2.h"

namespace zlqsrv {

// The runtime's hooks below the tracking, and what it tracks. Only the
// connection's worker touches it.
struct AnswerTracking {
  int (*respond)(struct soap*, int, ULONG64) = nullptr;
  int (*message_begins)(struct soap*) = nullptr;
  int (*shutdown)(struct soap*, SOAP_SOCKET, int) = nullptr;
  bool answered = false;  // the current request has had its answer
};

// Puts the tracking in front of the context's response, message-start and
// socket-shutdown hooks, over the framing's (which it asks how the current
// request stands). Its state lives in the context's Connection.
void AnswerEveryRequest(struct soap* soap, AnswerTracking& tracking);

}  // namespace zlqsrv
