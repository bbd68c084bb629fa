// Reading each HTTP message on a context no further than its own end. The
// runtime is handed the header up to its blank line (interim replies read
// past by the runtime included), then the body as plain bytes, chunks
// decoded and the trailer section taken, and the end of input where the
// body ends. It never holds a byte of the next message, so a pipelined
// request or a trailer sent late is neither lost nor read as the next
// message; what a message leaves unread is skipped before the next begins,
// read through the context's receive hook as the message's own bytes.
// Content-Length and Transfer-Encoding are read here only: the runtime sees
// neither.
#ifndef ZLQ_SOAP_MESSAGE_FRAMING_H
#define ZLQ_SOAP_MESSAGE_FRAMING_H

#include "zlq_soap/body_end.h"

struct soap;

namespace zlq_soap {

// Puts the framing in front of the context's receive, header, field,
// message-start and socket-close hooks, which it calls in turn. A refused request fails its
// header with the HTTP status that answers it, a refused reply with
// SOAP_HTTP_ERROR; a message after which the connection must end turns
// keep-alive off. False when memory runs out.
bool frame_messages(struct soap* soap, MessageKind kind);

// The framing of the message being read, once its header is parsed; with
// BodyEnd::none before.
Framing current_framing(struct soap* soap);

}  // namespace zlq_soap

#endif
