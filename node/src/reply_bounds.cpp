// The bounded receive: peeks at the header to stop at its blank line, then
// counts the body against the Content-Length the runtime has parsed.
#include "reply_bounds.h"

#include <sys/socket.h>

#include <algorithm>

#include "stdsoap2.h"

namespace zlqtc_node {
namespace {

using recv_fn = size_t (*)(struct soap*, char*, size_t);
recv_fn g_runtime_recv = nullptr;

struct Progress {
  bool in_body = false;
  unsigned blank_line = 0;  // characters of "\r\n\r\n" seen so far
  ULONG64 body_got = 0;
};
Progress g_progress;  // one context, used under the library lock

// How many of buf[0..n) belong to the header, its blank line included.
size_t header_part(const char* buf, size_t n, unsigned* blank_line) {
  static const char kBlankLine[] = "\r\n\r\n";
  for (size_t i = 0; i < n; ++i) {
    if (buf[i] == kBlankLine[*blank_line]) {
      if (++*blank_line == 4) return i + 1;
    } else {
      *blank_line = buf[i] == '\r' ? 1 : 0;
    }
  }
  return n;
}

bool length_known(const struct soap* soap) {
  return g_progress.in_body && soap->length > 0 && (soap->imode & SOAP_IO) != SOAP_IO_CHUNK;
}

size_t recv_header(struct soap* soap, char* buf, size_t len) {
  const int flags = soap->socket_flags;
  soap->socket_flags = flags | MSG_PEEK;
  const size_t seen = g_runtime_recv(soap, buf, len);
  soap->socket_flags = flags;
  if (seen == 0) return 0;
  unsigned blank_line = g_progress.blank_line;
  const size_t got = g_runtime_recv(soap, buf, header_part(buf, seen, &blank_line));
  header_part(buf, got, &g_progress.blank_line);
  g_progress.in_body = g_progress.blank_line == 4;
  return got;
}

size_t bounded_recv(struct soap* soap, char* buf, size_t len) {
  if (!g_progress.in_body) return recv_header(soap, buf, len);
  if (!length_known(soap)) return g_runtime_recv(soap, buf, len);
  const ULONG64 left = soap->length - std::min(soap->length, g_progress.body_got);
  if (left == 0) return 0;
  const size_t got = g_runtime_recv(soap, buf, static_cast<size_t>(std::min<ULONG64>(len, left)));
  g_progress.body_got += got;
  return got;
}

}  // namespace

void bound_replies(struct soap* soap) {
  g_runtime_recv = soap->frecv;
  soap->frecv = bounded_recv;
}

void reply_begins() { g_progress = Progress{}; }

bool reply_rest_is_blank(struct soap* soap) {
  if (!length_known(soap)) return true;
  for (soap_wchar c = soap_getchar(soap); c != SOAP_EOF; c = soap_getchar(soap))
    if (c < 0 || c > ' ') return false;
  return true;
}

}  // namespace zlqtc_node
