#include "zlq_soap/body_end.h"

#include <strings.h>

#include <cstring>

#include "http_blank.h"
#include "zlq_soap/content_length.h"

namespace zlq_soap {
namespace {

Framing ends_with(BodyEnd end, bool ends_connection = false) {
  Framing f;
  f.end = end;
  f.ends_connection = ends_connection || end == BodyEnd::close;
  return f;
}

}  // namespace

Framing refused_framing(int status, const char* why) {
  Framing f = ends_with(BodyEnd::refused, true);
  f.refusal = status;
  f.why = why;
  return f;
}

void BodyFields::add_content_length(const char* value) {
  std::uint64_t n = 0;
  if (!read_content_length(value, &n) || (length_seen && n != length)) length_valid = false;
  length_seen = true;
  length = n;
}

void BodyFields::add_transfer_encoding(const char* value) {
  // A list of codings, each maybe with parameters; fields add to the list.
  coding_seen = true;
  for (const char* s = value; *s != '\0';) {
    while (http_blank(*s) || *s == ',') ++s;
    if (*s == '\0') break;
    const char* name = s;
    while (*s != '\0' && *s != ',' && *s != ';' && !http_blank(*s)) ++s;
    const std::size_t name_length = static_cast<std::size_t>(s - name);
    while (http_blank(*s)) ++s;
    // A name followed by anything but its parameters is no coding we know.
    const bool well_formed = *s == '\0' || *s == ',' || *s == ';';
    ++codings;
    chunked_last = well_formed && name_length == 7 && strncasecmp(name, "chunked", 7) == 0;
    if (chunked_last) ++chunked;
    while (*s != '\0' && *s != ',') ++s;
  }
}

Framing decide_framing(MessageKind kind, const StartLine& start, const BodyFields& fields) {
  const bool request = kind == MessageKind::request;
  if (!request && (start.status / 100 == 1 || start.status == 204 || start.status == 304))
    return ends_with(BodyEnd::none);
  if (fields.coding_seen) {
    if (start.http10) return refused_framing(400, "Transfer-Encoding in an HTTP/1.0 message");
    if (!fields.chunked_last) return refused_framing(400, "Transfer-Encoding not ending in chunked");
    // Chunked applied twice is a malformed list (RFC 9112, 6.1).
    if (fields.chunked > 1) return refused_framing(400, "Chunked applied twice");
    // Only one chunked, as the last coding, is decoded here.
    if (fields.codings > 1) return refused_framing(501, "Transfer coding not implemented");
    // A request with both fields may be a smuggling attempt: the coding
    // frames it and the connection ends after it.
    return ends_with(BodyEnd::chunked, request && fields.length_seen);
  }
  if (!fields.length_valid) return refused_framing(400, "Content-Length not one plain length");
  if (fields.length_seen) {
    Framing f = ends_with(BodyEnd::length);
    f.length = fields.length;
    return f;
  }
  if (!request) return ends_with(BodyEnd::close);
  return start.post ? refused_framing(411, "Request without a length") : ends_with(BodyEnd::none);
}

}  // namespace zlq_soap
