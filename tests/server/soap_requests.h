// Requests as clients send them to the server, and readings of what it
// wrote back, for the tests of its request handling.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "testsupport/http_chunked.h"
#include "testsupport/pair_connection.h"

namespace zlqtest::soap_requests {

using zlqtest::InTwoChunks;
using zlqtest::SoapPost;

inline std::string CreateBody(unsigned port_a = 4000, unsigned port_b = 4002) {
  return "<ns1:zlqtc-create-transcoding-session><codec-req><tag>77</tag><rtcp-enable>0</rtcp-enable>"
         "<a><codec-id>10</codec-id><ms>20</ms><host-ip>0</host-ip><host-netmask>0</host-netmask>"
         "<host-udp-port>" +
         std::to_string(port_a) +
         "</host-udp-port></a>"
         "<b><codec-id>20</codec-id><ms>20</ms><host-ip>0</host-ip><host-netmask>0</host-netmask>"
         "<host-udp-port>" +
         std::to_string(port_b) +
         "</host-udp-port></b></codec-req>"
         "</ns1:zlqtc-create-transcoding-session>";
}

inline std::string Create(unsigned port_a = 4000, unsigned port_b = 4002) {
  return SoapPost(CreateBody(port_a, port_b));
}

inline std::string Free(std::uint32_t id) {
  return SoapPost("<ns1:zlqtc-free-transcoding-session><codec-reply><codec-rtp-session-idx>" +
                  std::to_string(id) +
                  "</codec-rtp-session-idx></codec-reply></ns1:zlqtc-free-transcoding-session>");
}

// Every text between <name> and </name> in order.
inline std::vector<std::string> Values(const std::string& text, const std::string& name) {
  std::vector<std::string> values;
  const std::string open = "<" + name + ">", close = "</" + name + ">";
  for (std::size_t at = text.find(open); at != std::string::npos; at = text.find(open, at + 1)) {
    const std::size_t start = at + open.size();
    values.push_back(text.substr(start, text.find(close, start) - start));
  }
  return values;
}

inline std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The status codes of the responses in `text`, in order.
inline std::vector<std::string> StatusCodes(const std::string& text) {
  std::vector<std::string> codes;
  for (std::size_t at = text.find("HTTP/1."); at != std::string::npos; at = text.find("HTTP/1.", at + 1)) {
    if ((at == 0 || text[at - 1] == '\n') && text.compare(at + 8, 1, " ") == 0)
      codes.push_back(text.substr(at + 9, 3));
  }
  return codes;
}

// A POST whose body is `body` as it stands, framed by `framing` (the
// header's framing fields) or by its length.
inline std::string Post(const std::string& body, const std::string& framing = "") {
  return "POST / HTTP/1.1\r\nHost: 127.10.10.1:64055\r\nContent-Type: text/xml; charset=utf-8\r\n" +
         (framing.empty() ? "Content-Length: " + std::to_string(body.size()) + "\r\n" : framing) + "\r\n" +
         body;
}

// `request` with its first line replaced by `line`.
inline std::string WithStartLine(const std::string& request, const std::string& line) {
  return line + request.substr(request.find("\r\n"));
}

// A SOAP envelope with `n` spaces inside its Body, before the operation.
inline std::string PaddedInsideBody(const std::string& envelope, std::size_t n) {
  const std::string body_start = "<SOAP-ENV:Body>";
  const std::size_t at = envelope.find(body_start) + body_start.size();
  return envelope.substr(0, at) + std::string(n, ' ') + envelope.substr(at);
}

// `count` header fields of some 7 KB each: each under the line limit,
// together over the bound from 10 on.
inline std::string PaddingFields(int count) {
  std::string fields;
  for (int i = 0; i < count; ++i)
    fields += "X-Pad-" + std::to_string(i) + ": " + std::string(7000, 'p') + "\r\n";
  return fields;
}

// `request` (a POST with Content-Length) with `fields` added to its header.
inline std::string WithFields(const std::string& request, const std::string& fields) {
  const std::size_t end = request.find("\r\n\r\n") + 2;
  return request.substr(0, end) + fields + request.substr(end);
}

// `request` sent chunked instead; `end` is the last chunk and the trailer
// section. With `keep_length` its Content-Length stays.
inline std::string Chunked(const std::string& request, const std::string& end = "0\r\n\r\n",
                           bool keep_length = false) {
  const std::size_t field = request.find("Content-Length: ");
  const std::size_t field_end = request.find("\r\n", field) + 2;
  const std::size_t body = request.find("\r\n\r\n") + 4;
  const std::string header = keep_length
                                 ? request.substr(0, body - 2)
                                 : request.substr(0, field) + request.substr(field_end, body - 2 - field_end);
  return header + "Transfer-Encoding: chunked\r\n\r\n" + zlqtest::InTwoChunks(request.substr(body), end);
}

}  // namespace zlqtest::soap_requests
