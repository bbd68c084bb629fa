// A second reading of HTTP/1.1 message framing (RFC 9112, 2 to 7), for
// checking the framing reader against: plain code over the whole stream at
// once (find a line, split it, parse its numbers), sharing nothing with the
// reader. Given everything a peer sent on one connection, it says how each
// message ends: complete with exactly these body bytes, or failed, and
// after a failure nothing more.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zlqtest {

enum class HttpKind { request, reply };

struct HttpMessage {
  bool complete = false;
  int status = 0;          // failed: 400, 411, 413 (over the bound) or 501
  std::string header;      // complete: start line through blank line, interim replies' first
  std::string body;        // complete: its content, chunks decoded
  std::uint64_t size = 0;  // the bytes it took, leading empty lines included
  bool last = false;       // complete, and its framing ends the connection
  // Not compared: what a reader cannot tell apart, for who answers messages.
  bool ran_out = false;     // failed: the input ended inside it
  bool in_trailer = false;  // failed: after its last chunk, so it may be answered before it fails
};

struct HttpReading {
  std::vector<HttpMessage> messages;  // the last one failed, or is last, or the input ended after it
  bool clean_end = false;             // the input ended between messages
};

bool operator==(const HttpMessage& a, const HttpMessage& b);
bool operator==(const HttpReading& a, const HttpReading& b);
inline bool operator!=(const HttpReading& a, const HttpReading& b) { return !(a == b); }
// For failure messages: one line per message, bytes escaped.
std::string Describe(const HttpReading& r);

// bound: the most bytes one message may take; 0 for no bound.
HttpReading ReadHttp(const std::string& input, HttpKind kind, std::uint64_t bound);

}  // namespace zlqtest
