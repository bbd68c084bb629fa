// Every request read on a connection gets exactly one answer, in order. A
// request the runtime read but neither served nor answered (a body without
// a SOAP message, an empty one, one whose framing failed before the runtime
// saw any of it) is answered with an error status before anything more is
// read, or before its connection closes, and the connection then ends; so
// no request is met with silence and none takes another's answer.
#pragma once

#include "stdsoap2.h"

namespace zlqsrv {

// The runtime's hooks below the tracking, and what it tracks. Only the
// connection's worker touches it.
struct AnswerTracking {
  int (*parse)(struct soap*) = nullptr;
  int (*respond)(struct soap*, int, ULONG64) = nullptr;
  int (*message_begins)(struct soap*) = nullptr;
  int (*shutdown)(struct soap*, SOAP_SOCKET, int) = nullptr;
  bool pending = false;  // a request was read and has had no answer
};

// Puts the tracking in front of the context's header, response,
// message-start and socket-shutdown hooks. Its state lives in the
// context's Connection.
void AnswerEveryRequest(struct soap* soap, AnswerTracking& tracking);

}  // namespace zlqsrv
