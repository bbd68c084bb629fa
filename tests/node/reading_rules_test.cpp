// How the client reads a create response: members in any order and with
// any prefix, missing members at their defaults, unknown children skipped,
// SOAP-ENV children, wrong xsi:type and unknown elements after the
// response rejected. Two rows pin where gSOAP 2.8 still reads otherwise: a
// prefixed child that no member takes fails the message, and xsi:type on a
// leg is not looked at.
#include <gtest/gtest.h>

#include "node_fixture.h"
#include "raw_http_server.h"

namespace zlqtest {
namespace {

// Declares the xsi and xsd prefixes, which RawHttpServer::envelope_start does not, because some
// rows carry xsi:type. A row that uses another prefix has to declare it itself. The text stops
// inside the open Body, where the row's own XML follows.
const std::string kOpen =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SOAP-ENV:Envelope "
    "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
    "xmlns:ns1=\"http://tempuri.org/ns1.xsd\"><SOAP-ENV:Body>";
const std::string kClose = "</SOAP-ENV:Body></SOAP-ENV:Envelope>";

// One response body and what the create call must make of it. want_rc is 0 for a session, -1 for a
// message the client rejects, or the server's own non-zero result, as in the row that answers 7.
struct Reading {
  const char* name;
  std::string body;
  int want_rc;
  // Compared only when want_rc is 0; the other rows just fill it and the port with 0.
  uint32_t want_identity;
  // Leg b's port, or 0 where the response gives none.
  uint32_t want_b_port;
};

// GoogleTest prints a failing parameter through this; without it the struct would be shown as raw
// bytes. It has to stay in the namespace of Reading to be found.
std::ostream& operator<<(std::ostream& os, const Reading& r) { return os << r.name; }

std::string reply(const std::string& members) {
  return "<ns1:zlqtc-codec-reply>" + members + "</ns1:zlqtc-codec-reply>";
}

// Rows that differ in one detail are best read together. Identities 7 and 8 in one reply give 7,
// and so does a second reply holding 8, so the first value stands. An unprefixed unknown child is
// skipped under urn:other but fails under the SOAP envelope namespace, so the namespace decides
// there and not the prefix. An identity typed xsd:unsignedShort is accepted, while a result typed
// xsd:string is not.
const Reading kReadings[] = {
    {"schema_order",
     reply("<codec-rtp-session-idx>7</codec-rtp-session-idx><b><codec-udp-port>9</codec-udp-port></b>"
           "<result>0</result>"),
     0, 7, 9},
    {"reverse_order",
     reply("<result>0</result><b><codec-udp-port>9</codec-udp-port></b>"
           "<codec-rtp-session-idx>7</codec-rtp-session-idx>"),
     0, 7, 9},
    {"missing_result_reads_0", reply("<codec-rtp-session-idx>7</codec-rtp-session-idx>"), 0, 7, 0},
    {"unknown_child_of_a_leg_skipped",
     reply("<codec-rtp-session-idx>7</codec-rtp-session-idx><b><extra><deep/></extra><codec-udp-port>9</"
           "codec-udp-port>"
           "</b>"),
     0, 7, 9},
    {"first_occurrence_counts",
     reply(
         "<codec-rtp-session-idx>7</codec-rtp-session-idx><codec-rtp-session-idx>8</codec-rtp-session-idx>"),
     0, 7, 0},
    {"narrower_type_accepted",
     reply("<codec-rtp-session-idx xsi:type=\"xsd:unsignedShort\">7</codec-rtp-session-idx>"), 0, 7, 0},
    {"second_reply_read_and_discarded",
     reply("<codec-rtp-session-idx>7</codec-rtp-session-idx>") +
         reply("<codec-rtp-session-idx>8</codec-rtp-session-idx>"),
     0, 7, 0},
    {"prefixed_members_read_by_local_name",
     reply(
         "<ns1:codec-rtp-session-idx>7</ns1:codec-rtp-session-idx>"
         "<ns1:b><x:codec-udp-port xmlns:x=\"urn:x\">9</x:codec-udp-port></ns1:b><ns1:result>0</ns1:result>"),
     0, 7, 9},
    {"prefixed_result_read", reply("<ns1:result>7</ns1:result>"), 7, 0, 0},
    {"unknown_element_after_reply_fails",
     reply("<codec-rtp-session-idx>7</codec-rtp-session-idx>") + "<extra/>", -1, 0, 0},
    {"wrong_xsi_type_on_reply_fails",
     "<ns1:zlqtc-codec-reply "
     "xsi:type=\"ns1:zlqtc-codec-request\"><codec-rtp-session-idx>7</codec-rtp-session-idx>"
     "</ns1:zlqtc-codec-reply>",
     -1, 0, 0},
    {"prefixed_unknown_child_fails",
     reply("<codec-rtp-session-idx>7</codec-rtp-session-idx><b><ns1:extra/></b>"), -1, 0, 0},
    {"xsi_type_on_a_leg_not_checked",
     reply("<codec-rtp-session-idx>7</codec-rtp-session-idx><b xsi:type=\"xsd:int\"><codec-udp-port>9</"
           "codec-udp-port></b>"),
     0, 7, 9},
    {"soap_env_child_of_a_leg_fails",
     reply("<codec-rtp-session-idx>7</codec-rtp-session-idx><b><SOAP-ENV:Extra/></b>"), -1, 0, 0},
    {"unprefixed_soap_env_child_of_a_leg_fails",
     reply("<codec-rtp-session-idx>7</codec-rtp-session-idx><b><Extra "
           "xmlns=\"http://schemas.xmlsoap.org/soap/envelope/\"/></b>"),
     -1, 0, 0},
    {"unprefixed_soap_env_child_fails",
     reply("<codec-rtp-session-idx>7</codec-rtp-session-idx><Fault "
           "xmlns=\"http://schemas.xmlsoap.org/soap/envelope/\"><x/></Fault>"),
     -1, 0, 0},
    {"unprefixed_child_of_another_namespace_skipped",
     reply("<codec-rtp-session-idx>7</codec-rtp-session-idx><Extra xmlns=\"urn:other\"><y/></Extra>"), 0, 7,
     0},
    {"mustunderstand_child_fails",
     reply("<codec-rtp-session-idx>7</codec-rtp-session-idx><extra SOAP-ENV:mustUnderstand=\"1\"/>"), -1, 0,
     0},
    {"wrong_xsi_type_fails", reply("<result xsi:type=\"xsd:string\">0</result>"), -1, 0, 0},
    {"other_namespace_fails",
     "<x:zlqtc-codec-reply "
     "xmlns:x=\"urn:other\"><codec-rtp-session-idx>7</codec-rtp-session-idx></x:zlqtc-codec-reply>",
     -1, 0, 0},
    {"fault_fails",
     "<SOAP-ENV:Fault><faultcode>SOAP-ENV:Server</faultcode><faultstring>busy</faultstring>"
     "</SOAP-ENV:Fault>",
     -1, 0, 0},
};

// NodeTest supplies start() and the teardown, WithParamInterface supplies GetParam().
class ReadingRulesTest : public NodeTest, public ::testing::WithParamInterface<Reading> {};

TEST_P(ReadingRulesTest, CreateResponse) {
  // Local to the test, so it is destroyed before TearDown deactivates the library; the client may
  // still be connected then, and the server's destructor drops that connection.
  RawHttpServer server;
  // Both replies are queued before any request can arrive, because a request that finds the queue
  // empty has its connection closed. They are used in order, the first for the create.
  server.push({RawHttpServer::http_ok(kOpen + GetParam().body + kClose)});
  // The free that follows a success: answered, so that the session ends.
  server.push({RawHttpServer::http_ok(kOpen + "<ns1:zlqtc-free-transcoding-sessionResponse/>" + kClose)});
  start(server.url());
  zlqtc_codec_request_t req = request();
  zlqtc_codec_reply_t out{};
  // An ASSERT, so that a wrong return code ends the test before the outputs are compared.
  ASSERT_EQ(zlqtc_create_transcoding_session(&req, &out, 0), GetParam().want_rc);
  // Rows that expect a failure end here, with the second reply left unused.
  if (GetParam().want_rc != 0) return;
  EXPECT_EQ(out.codec_rtp_session_idx, GetParam().want_identity);
  EXPECT_EQ(out.b.codec_udp_port, GetParam().want_b_port);
  // 20000 is the first port port_cb hands out after start() and the next is 20002, so this also
  // shows that leg a was asked for before leg b.
  EXPECT_EQ(req.a.host_udp_port, 20000u);  // the port the application chose, written back
  // Takes the second queued reply; 0 means that the empty response was accepted.
  EXPECT_EQ(zlqtc_free_transcoding_session(&out), 0);
}

// Makes one test of each row, so a new case needs only a new row.
INSTANTIATE_TEST_SUITE_P(Bodies, ReadingRulesTest, ::testing::ValuesIn(kReadings),
                         [](const ::testing::TestParamInfo<Reading>& info) {
                           // The row's name becomes the end of the test's name, as in
                           // Bodies/ReadingRulesTest.CreateResponse/schema_order. Names must
                           // therefore be unique and hold only letters, digits and underscores.
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace zlqtest
