// Freeing: whatever the server answers, the last user's free ends the local
// endpoints once and lets the slot go; a free naming no session sends
// nothing.
#include <gtest/gtest.h>

#include "node_fixture.h"
#include "raw_http_server.h"
#include "testsupport/http_chunked.h"
#include "testsupport/log_capture.h"
#include "soap_test_server.h"

namespace zlqtest {
namespace {

// The create's reply carries a session index but no result element, and the test still expects
// that create to return 0.
const std::string kCreated = RawHttpServer::http_ok(RawHttpServer::soap_envelope(
    "<ns1:zlqtc-codec-reply><codec-rtp-session-idx>65539</codec-rtp-session-idx></ns1:zlqtc-codec-reply>"));

// Wraps the given body content in a complete envelope with correct HTTP framing, so that a row
// using it varies only the XML.
std::string free_response(const std::string& inside) {
  return RawHttpServer::http_ok(RawHttpServer::soap_envelope(inside));
}

// The envelope alone, without an HTTP header, for the rows that write their own framing around it.
// It must be defined before the two constants below, which are built from it at start-up.
const std::string kFreed = RawHttpServer::soap_envelope("<ns1:zlqtc-free-transcoding-sessionResponse/>");
// Declares 10 bytes more than it sends: for an envelope of 300 bytes the header would say 310. A
// reader that stopped at the closing envelope tag would miss that the body is incomplete.
const std::string kFreedCutShort =
    "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kFreed.size() + 10) + "\r\n\r\n" + kFreed;
// The same cut where no length is declared, so only the chunked coding can show that more was due.
const std::string kFreedChunkedCutShort =
    "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + InTwoChunks(kFreed, "");

// The return code and the number in the error line are separate expectations. A result of 7 from
// the server appears in both, while a reply that cannot be used returns -1 and is logged with
// Result=0.
struct FreeCase {
  const char* name;
  RawHttpServer::Reply reply;
  int want_rc;
  const char* want_error_line_end;  // nullptr: no error line
};

std::ostream& operator<<(std::ostream& os, const FreeCase& c) { return os << c.name; }

// A reply with neither length nor coding counts as success here, although it fails a create: there
// the session is lost with the connection, while a free wants it gone anyway. A missing result
// element reads as 0, and a result is recognised with or without the ns1 prefix, so both of those
// rows expect 7.
const FreeCase kFreeCases[] = {
    {"freed",
     {free_response("<ns1:zlqtc-free-transcoding-sessionResponse><result>0</result>"
                    "</ns1:zlqtc-free-transcoding-sessionResponse>")},
     0,
     nullptr},
    {"freed_without_result", {free_response("<ns1:zlqtc-free-transcoding-sessionResponse/>")}, 0, nullptr},
    {"freed_after_an_interim_100",
     {"HTTP/1.1 100 Continue\r\n\r\n" + free_response("<ns1:zlqtc-free-transcoding-sessionResponse/>")},
     0,
     nullptr},
    {"freed_by_a_reply_that_ends_with_its_connection",
     {"HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n\r\n" +
      RawHttpServer::soap_envelope("<ns1:zlqtc-free-transcoding-sessionResponse/>")},
     0,
     nullptr},
    {"no_content_204", {"HTTP/1.1 204 No Content\r\n\r\n"}, -1, "Result=0\n"},
    {"length_minus_1",
     {"HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n" +
      RawHttpServer::soap_envelope("<ns1:zlqtc-free-transcoding-sessionResponse/>")},
     -1,
     "Result=0\n"},
    {"server_refuses",
     {free_response("<ns1:zlqtc-free-transcoding-sessionResponse><result>7</result>"
                    "</ns1:zlqtc-free-transcoding-sessionResponse>")},
     7,
     "Result=7\n"},
    {"prefixed_result",
     {free_response("<ns1:zlqtc-free-transcoding-sessionResponse><ns1:result>7</ns1:result>"
                    "</ns1:zlqtc-free-transcoding-sessionResponse>")},
     7,
     "Result=7\n"},
    {"unknown_element_after_response",
     {free_response("<ns1:zlqtc-free-transcoding-sessionResponse/><extra/>")},
     -1,
     "Result=0\n"},
    {"response_without_body_end",
     {RawHttpServer::http_ok(RawHttpServer::envelope_start() +
                             "<ns1:zlqtc-free-transcoding-sessionResponse/>")},
     -1,
     "Result=0\n"},
    {"fault",
     {free_response("<SOAP-ENV:Fault><faultcode>SOAP-ENV:Server</faultcode><faultstring>no</faultstring>"
                    "</SOAP-ENV:Fault>")},
     -1,
     "Result=0\n"},
    {"no_response_element", {free_response("")}, -1, "Result=0\n"},
    {"not_xml", {RawHttpServer::http_ok("garbage"), RawHttpServer::After::close}, -1, "Result=0\n"},
    {"reset", {"", RawHttpServer::After::reset}, -1, "Result=0\n"},
    // A free answered over a connection that then ends succeeds; framing
    // HTTP/1.0 cannot have still fails it.
    {"chunked_in_http_1_0",
     {"HTTP/1.0 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + InTwoChunks(kFreed)},
     -1,
     "Result=0\n"},
    // The envelope came whole, but not the rest of the body.
    {"cut_short_after_its_envelope_by_a_close",
     {kFreedCutShort, RawHttpServer::After::close},
     -1,
     "Result=0\n"},
    {"cut_short_after_its_envelope_by_a_reset",
     {kFreedCutShort, RawHttpServer::After::reset},
     -1,
     "Result=0\n"},
    {"chunked_cut_short_after_its_envelope_by_a_close",
     {kFreedChunkedCutShort, RawHttpServer::After::close},
     -1,
     "Result=0\n"},
    {"chunked_cut_short_after_its_envelope_by_a_reset",
     {kFreedChunkedCutShort, RawHttpServer::After::reset},
     -1,
     "Result=0\n"},
};

class FreeRoadTest : public NodeTest, public ::testing::WithParamInterface<FreeCase> {};

// Runs one create and two frees against a server that has just two replies queued, the first for
// the create and the second, the row's own, for the first free. The local clean-up expected is the
// same in every row, whatever the reply.
TEST_P(FreeRoadTest, LastUserEndsTheEndpointsOnce) {
  RawHttpServer server;
  server.push({kCreated});
  server.push(GetParam().reply);
  start(server.url());
  zlqtc_codec_request_t req = request();
  zlqtc_codec_reply_t reply{};
  ASSERT_EQ(zlqtc_create_transcoding_session(&req, &reply, 0), 0);
  // Drops the port and endpoint calls logged by the create, so that the comparison below sees only
  // what the free does.
  g_app.log.clear();
  LogCapture log;

  EXPECT_EQ(zlqtc_free_transcoding_session(&reply), GetParam().want_rc);
  // The outcome is 0 once the request went out, whatever the reading gave.
  const char* error_end = GetParam().want_error_line_end;
  if (error_end != nullptr) {
    EXPECT_TRUE(log.Contains(ZLQTC_LOGLEVEL_ERROR, error_end));
  } else {
    // A successful free must not log the failure line at all, not even with a result of 0.
    EXPECT_FALSE(log.Contains(ZLQTC_LOGLEVEL_ERROR, "Error freeing"));
  }
  // Each leg's endpoint is destroyed exactly once, leg a first, even when the server refuses or
  // its reply is unreadable. Keeping them in those rows would leak them, since the slot is let go
  // as well.
  EXPECT_EQ(g_app.log, (std::vector<std::string>{"destroy h1", "destroy h2"}));
  // One request for the create and one for the free: a failed free is not sent again.
  EXPECT_EQ(server.requests().size(), 2u);
  EXPECT_EQ(zlqtc_free_transcoding_session(&reply), -1);  // gone: nothing sent, nothing destroyed
  EXPECT_EQ(server.requests().size(), 2u);
  EXPECT_EQ(g_app.log.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Answers, FreeRoadTest, ::testing::ValuesIn(kFreeCases),
                         [](const ::testing::TestParamInfo<FreeCase>& info) {
                           return std::string(info.param.name);
                         });

class FreeTest : public NodeTest {};

// The index belongs to no session, so the free must be turned down from the local table alone.
// Zero connections also shows that starting the library does not connect by itself; the empty log
// shows that no application callback ran.
TEST_F(FreeTest, UnknownSessionSendsNothing) {
  SoapTestServer server;
  start(server.url());
  zlqtc_codec_reply_t nobody{};
  nobody.codec_rtp_session_idx = 0x12345;
  EXPECT_EQ(zlqtc_free_transcoding_session(&nobody), -1);
  EXPECT_EQ(server.connections(), 0);
  EXPECT_TRUE(g_app.log.empty());
}

}  // namespace
}  // namespace zlqtest
