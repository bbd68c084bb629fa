// What travels on the wire for both operations, byte for byte: the client's
// requests and the skeleton's responses. The product headers that gSOAP 2.8
// adds (User-Agent, Server, X-Frame-Options) are left out of the comparison.
#include <gtest/gtest.h>

#include <sstream>

#include "node_fixture.h"
#include "soap_test_server.h"

namespace zlqtest {
namespace {

// Compares the recorded traffic of a create and a free with messages assembled here by hand. el()
// nests elements, message() wraps them in the envelope, and post() and ok() put the HTTP headers
// in front; the recorded side passes through without_product_headers() first. The comparison is of
// plain strings, so header order, element order, namespaces and line ends all count.
const char kEnvelopeStart[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
    "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
    "xmlns:ns1=\"http://tempuri.org/ns1.xsd\"><SOAP-ENV:Body>";
const char kEnvelopeEnd[] = "</SOAP-ENV:Body></SOAP-ENV:Envelope>\r\n";

// Content goes in as given, without escaping, which is what lets calls nest.
std::string el(const std::string& name, const std::string& content) {
  return "<" + name + ">" + content + "</" + name + ">";
}

std::string message(const std::string& body) { return kEnvelopeStart + body + kEnvelopeEnd; }

std::string post(int port, const std::string& xml) {
  // Content-Length covers the whole of xml, including the CR LF that kEnvelopeEnd puts after the
  // envelope.
  return "POST / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
         "\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: " + std::to_string(xml.size()) +
         "\r\nConnection: keep-alive\r\nSOAPAction: \"\"\r\n\r\n" + xml;
}

std::string ok(const std::string& xml) {
  return "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: " +
         std::to_string(xml.size()) + "\r\nConnection: keep-alive\r\n\r\n" + xml;
}

// Works line by line up to the bare CR that ends the headers, after which lines are kept whatever
// they start with. It handles one message: the headers of a second one would count as body.
std::string without_product_headers(const std::string& bytes) {
  std::istringstream in(bytes);
  std::string out, line;
  bool in_headers = true;
  while (std::getline(in, line)) {
    if (in_headers && line == "\r") in_headers = false;
    if (in_headers && (line.rfind("User-Agent:", 0) == 0 || line.rfind("Server:", 0) == 0 ||
                       line.rfind("X-Frame-Options:", 0) == 0))
      continue;
    out += line;
    // getline() eats the newline; it is put back unless the input ended without one, so "a\nb"
    // comes out unchanged.
    if (!in.eof()) out += "\n";
  }
  return out;
}

std::string reply_leg(const char* codec_ip, const char* codec_port, const char* host_ip,
                      const char* host_port, const char* iana) {
  return el("codec-ip", codec_ip) + el("codec-netmask", "4294967040") + el("codec-udp-port", codec_port) +
         el("host-ip", host_ip) + el("host-netmask", "4294967040") + el("host-udp-port", host_port) +
         el("iana-code", iana);
}

// The decimal form of what SetUp scripts: 65538 is 0x10002, 3232238091 is 0xc0a80a0b and
// 4294967040 is the netmask 0xffffff00. The handles have no element. The same text serves both
// tests, because a free sends the whole reply back, not just the identity.
const std::string kReplyMembers = el("codec-module-session-idx", "1") + el("codec-rtp-session-idx", "65538") +
                                  el("a", reply_leg("3232238091", "40000", "167772161", "20000", "0")) +
                                  el("b", reply_leg("4294967295", "40002", "167772162", "20002", "18")) +
                                  el("tx-iana", "0") + el("rx-iana", "18") + el("result", "0");

class WireExactTest : public NodeTest {
 protected:
  void SetUp() override {
    server_.on_create = [](const zlqtc_codec_request_t&, zlqtc_codec_reply_t* r) {
      r->codec_module_session_idx = 1;
      r->codec_rtp_session_idx = 0x10002;
      r->a = {0xc0a80a0bu, 0xffffff00u, 40000, 0x0a000001u, 0xffffff00u, 20000, 0};  // 192.168.10.11
      // The all-ones address would show up as -1 if the field were treated as signed on the way.
      r->b = {0xffffffffu, 0xffffff00u, 40002, 0x0a000002u, 0xffffff00u, 20002, 18};
      r->tx_fd = reinterpret_cast<void*>(0x55);  // never travels
      r->tx_iana = 0;
      r->rx_iana = 18;
    };
    start(server_.url());
  }
  SoapTestServer server_;
};

TEST_F(WireExactTest, CreateRequestAndResponse) {
  zlqtc_codec_request_t req = request();
  req.usr_priv = reinterpret_cast<void*>(0x77);  // never travels
  // The largest 64-bit value, which would expose a tag that is narrowed or written as signed.
  req.tag = 18446744073709551615ull;
  req.rtcp_enable = 1;
  zlqtc_codec_reply_t reply{};
  ASSERT_EQ(zlqtc_create_transcoding_session(&req, &reply, 0), 0);

  const std::string request_leg_a = el("codec-id", "10") + el("ms", "20") + el("host-ip", "167772161") +
                                    el("host-netmask", "4294967040") + el("host-udp-port", "20000");
  const std::string request_leg_b = el("codec-id", "50") + el("ms", "30") + el("host-ip", "167772162") +
                                    el("host-netmask", "4294967040") + el("host-udp-port", "20002");
  const std::string create = el("ns1:zlqtc-create-transcoding-session",
                                el("codec-req", el("tag", "18446744073709551615") + el("rtcp-enable", "1") +
                                                    el("a", request_leg_a) + el("b", request_leg_b)));
  EXPECT_EQ(without_product_headers(server_.received()), post(server_.port(), message(create)));
  // A create is answered with the reply as the body's own element; the free below has a Response
  // wrapper around its result instead.
  EXPECT_EQ(without_product_headers(server_.sent()), ok(message(el("ns1:zlqtc-codec-reply", kReplyMembers))));
  EXPECT_EQ(reply.codec_rtp_session_idx, 0x10002u);
  EXPECT_EQ(reply.b.codec_ip, 0xffffffffu);
}

TEST_F(WireExactTest, FreeRequestAndResponse) {
  zlqtc_codec_request_t req = request();
  zlqtc_codec_reply_t reply{};
  ASSERT_EQ(zlqtc_create_transcoding_session(&req, &reply, 0), 0);
  // Drops the create's traffic, so that the logs hold just the one exchange that
  // without_product_headers() can handle.
  server_.clear_bytes();
  ASSERT_EQ(zlqtc_free_transcoding_session(&reply), 0);

  const std::string free_op = el("ns1:zlqtc-free-transcoding-session", el("codec-reply", kReplyMembers));
  EXPECT_EQ(without_product_headers(server_.received()), post(server_.port(), message(free_op)));
  EXPECT_EQ(without_product_headers(server_.sent()),
            ok(message(el("ns1:zlqtc-free-transcoding-sessionResponse", el("result", "0")))));
  EXPECT_EQ(server_.connections(), 1);  // the create's connection, kept alive
}

}  // namespace
}  // namespace zlqtest
