// The bounded receive. While the runtime reads headers, each read stops at
// the next blank line, so the runtime never holds bytes beyond the header
// it parses; once it has parsed the final header (it reads past interim
// 100 replies itself), the body is counted from the runtime's own position
// against the Content-Length it took.
#include "reply_bounds.h"

#include <sys/socket.h>

#include <algorithm>

#include "content_length.h"
#include "stdsoap2.h"

namespace zlqtc_node {
namespace {

struct Runtime {
  size_t (*recv)(struct soap*, char*, size_t) = nullptr;
  int (*parse)(struct soap*) = nullptr;
  int (*parse_field)(struct soap*, const char*, const char*) = nullptr;
};
Runtime g_runtime;

// Where a header ends: a line feed, then an empty line ("\r\n" or "\n"),
// as the runtime reads lines.
class HeaderEnd {
 public:
  // How many of buf[0..n) belong to the header, its end included; *ended
  // tells whether the end is among them.
  size_t scan(const char* buf, size_t n, bool* ended) {
    *ended = false;
    for (size_t i = 0; i < n; ++i) {
      if (step(buf[i])) {
        *ended = true;
        return i + 1;
      }
    }
    return n;
  }

 private:
  enum State { in_line, line_start, line_start_cr };
  bool step(char c) {
    if (c == '\n') {
      if (state_ != in_line) {
        state_ = in_line;
        return true;
      }
      state_ = line_start;
    } else if (c == '\r' && state_ == line_start) {
      state_ = line_start_cr;
    } else if (c != '\r') {
      state_ = in_line;
    }
    return false;
  }
  State state_ = in_line;
};

struct Progress {
  bool in_body = false;       // the final header is parsed
  HeaderEnd header_end;       // of the header being received
  bool header_ended = false;  // the last read ended a header
  bool bad_length = false;    // a Content-Length that frames nothing
  bool length_seen = false;   // a Content-Length in the header being parsed
  uint64_t length = 0;        // its value
  ULONG64 body_got = 0;       // body bytes the runtime holds or has read
};
Progress g_progress;  // one context, used under the library lock

bool length_known(const struct soap* soap) {
  // soap->mode holds the reply's transfer mode once its header is parsed.
  return g_progress.in_body && soap->length > 0 && (soap->mode & SOAP_IO) != SOAP_IO_CHUNK;
}

size_t recv_header(struct soap* soap, char* buf, size_t len) {
  if (g_progress.header_ended) {
    // The runtime has parsed every field of that header: a new one begins.
    g_progress.header_ended = false;
    g_progress.length_seen = false;
  }
  const int flags = soap->socket_flags;
  soap->socket_flags = flags | MSG_PEEK;
  const size_t seen = g_runtime.recv(soap, buf, len);
  soap->socket_flags = flags;
  if (seen == 0) return 0;
  bool ended = false;
  HeaderEnd ahead = g_progress.header_end;  // the peeked bytes are not taken yet
  const size_t got = g_runtime.recv(soap, buf, ahead.scan(buf, seen, &ended));
  g_progress.header_end.scan(buf, got, &ended);
  g_progress.header_ended = ended;
  return got;
}

size_t bounded_recv(struct soap* soap, char* buf, size_t len) {
  if (g_progress.bad_length) return 0;
  if (!g_progress.in_body) return recv_header(soap, buf, len);
  if (!length_known(soap)) return g_runtime.recv(soap, buf, len);
  const ULONG64 left = soap->length - std::min(soap->length, g_progress.body_got);
  if (left == 0) return 0;
  const size_t got = g_runtime.recv(soap, buf, static_cast<size_t>(std::min<ULONG64>(len, left)));
  g_progress.body_got += got;
  return got;
}

int parse_header(struct soap* soap) {
  const int rc = g_runtime.parse(soap);
  g_progress.in_body = true;
  g_progress.body_got = soap->buflen - soap->bufidx;
  return rc;
}

int parse_field(struct soap* soap, const char* key, const char* value) {
  if (soap_tag_cmp(key, "Content-Length") == 0) {
    uint64_t length = 0;
    if (!read_content_length(value, &length) || (g_progress.length_seen && length != g_progress.length)) {
      // Nothing more is read: where this reply ends is unknown.
      g_progress.bad_length = true;
      return SOAP_HTTP_ERROR;
    }
    g_progress.length_seen = true;
    g_progress.length = length;
  }
  return g_runtime.parse_field(soap, key, value);
}

}  // namespace

void bound_replies(struct soap* soap) {
  g_runtime.recv = soap->frecv;
  g_runtime.parse = soap->fparse;
  g_runtime.parse_field = soap->fparsehdr;
  soap->frecv = bounded_recv;
  soap->fparse = parse_header;
  soap->fparsehdr = parse_field;
}

void reply_begins() { g_progress = Progress{}; }

void explain_refused_header(struct soap* soap) {
  // The runtime reports a refused header as an HTTP error of the reply's
  // status; say what was wrong instead.
  if (g_progress.bad_length)
    soap_set_receiver_error(soap, "Reply without one valid Content-Length", nullptr, SOAP_HTTP_ERROR);
}

bool reply_rest_is_blank(struct soap* soap) {
  if (!length_known(soap)) return true;
  for (soap_wchar c = soap_getchar(soap); c != SOAP_EOF; c = soap_getchar(soap))
    if (c < 0 || c > ' ') return false;
  return true;
}

}  // namespace zlqtc_node
