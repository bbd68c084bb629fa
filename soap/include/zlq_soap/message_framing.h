// Reading each HTTP message on a context no further than its own end. A
// MessageReader stands between the socket and the runtime: the runtime is
// handed a message's header through its blank line (interim replies read
// past by the runtime included), then its body as plain content, and the
// end of input where the body ends or its framing fails. It never holds a
// byte of the next message, so a pipelined request or a trailer sent late
// is neither lost nor read as the next message; what a message leaves
// unread in the socket or in the reader is taken before the next begins,
// as its own bytes. (What the runtime itself already holds when it writes
// an answer, white space after an envelope, is dropped with its buffer.)
// Content-Length and Transfer-Encoding are read here only: the runtime
// sees neither, nor any field it would take for one of them.
//
// A request context also reads each request's body to its end before the
// request is served (a late trailer aside), so a request whose framing
// fails is never served. A request that fails is answered with the status
// HTTP names for it (400, 411, 413 over the bound, 414, 501), where the
// runtime still answers, and no further message is read on its connection.
#ifndef ZLQ_SOAP_MESSAGE_FRAMING_H
#define ZLQ_SOAP_MESSAGE_FRAMING_H

#include <cstdint>

#include "zlq_soap/body_end.h"
#include "zlq_soap/message_reader.h"

struct soap;

namespace zlq_soap {

// Puts the framing in front of the context's receive, header, field,
// message-start, message-end and response (requests) and socket-close
// hooks, which it calls in turn. bound: the most bytes one message may
// bring, 0 for none. False when memory runs out.
bool frame_messages(struct soap* soap, MessageKind kind, std::uint64_t bound = 0);

// The framing of the message being read, once its header is parsed; with
// BodyEnd::none before.
Framing current_framing(struct soap* soap);

// How the message being read stands, and why the last message that failed
// on the context failed (kept across its connection's close, until a
// message is read to its end); a request over the bound names the bound.
MessageReader::State message_state(struct soap* soap);
MessageReader::Failure message_failure(struct soap* soap);

// Forgets why the last message failed, for an exchange that begins and
// may fail before any message does.
void forget_message_failure(struct soap* soap);

// Sets the runtime's error to what answers the last failed message: its
// status with the reason as a fault (a request), or an HTTP error (a
// reply); keep-alive ends. Returns that error.
int fail_message(struct soap* soap);

// Bytes read from the connection beyond the messages read so far.
bool holds_unread_input(struct soap* soap);

}  // namespace zlq_soap

#endif
