// Where an HTTP message's body ends, decided in one place from its header,
// in the order HTTP/1.1 gives (RFC 9112, 6.3), for the replies the client
// reads and the requests the server reads.
#ifndef ZLQ_SOAP_BODY_END_H
#define ZLQ_SOAP_BODY_END_H

#include <cstddef>
#include <cstdint>

namespace zlq_soap {

enum class MessageKind { reply, request };

// What one header's framing fields say, gathered field by field.
struct BodyFields {
  bool length_seen = false;
  bool length_valid = true;  // every Content-Length one plain length, all alike
  std::uint64_t length = 0;
  bool coding_seen = false;   // a Transfer-Encoding field
  std::size_t codings = 0;    // the codings its fields list
  std::size_t chunked = 0;    // how many of them are chunked
  bool chunked_last = false;  // chunked is the final one

  void add_content_length(const char* value);
  void add_transfer_encoding(const char* value);
};

// The header's start line, as far as framing needs it; one that is no
// start line as HTTP/1.1 writes it never gets this far.
struct StartLine {
  bool http10 = false;  // HTTP/1.0 (or older): no transfer codings
  int status = 0;       // a reply's status code; 0 for a request
  bool post = false;    // a request that carries content
};

enum class BodyEnd {
  none,     // at the header's blank line
  length,   // after Content-Length bytes
  chunked,  // after the last chunk and the trailer section
  close,    // when the peer closes the connection (replies only)
  refused,  // cannot be told or decoded: the message fails unread
};

struct Framing {
  BodyEnd end = BodyEnd::none;
  std::uint64_t length = 0;      // with BodyEnd::length
  int refusal = 0;               // the HTTP status that answers a refused request
  const char* why = "";          // with BodyEnd::refused: what is wrong, in a few words
  bool ends_connection = false;  // no further message may be read on the connection
};

Framing decide_framing(MessageKind kind, const StartLine& start, const BodyFields& fields);

// A message that fails unread, answered with `status` for `why`.
Framing refused_framing(int status, const char* why);

}  // namespace zlq_soap

#endif
