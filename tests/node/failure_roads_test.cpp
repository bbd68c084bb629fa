// Every way a create can fail gives the caller a failure code and leaves
// nothing half-made: each port and endpoint made for the request is given
// back exactly once, the slot is free, and a session the server made is
// freed there, or ends with the connection the library closes when it
// cannot read the reply to its end.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

#include "node_fixture.h"
#include "raw_http_server.h"
#include "soap_link.h"
#include "soap_test_server.h"

namespace zlqtest {
namespace {

using After = RawHttpServer::After;

const std::string kEnvelope = RawHttpServer::envelope_start();

// closed_peer: a connection whose far end is already gone, so that sending
// on it would raise SIGPIPE (not ignored in this process).
enum class Peer { skeleton, raw, nobody, closed_peer };

int connect_to_closed_peer(struct soap*, const char*, const char*, int) {
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return -1;
  close(fds[1]);
  return fds[0];
}

const std::string kCreated =
    "<ns1:zlqtc-codec-reply><codec-rtp-session-idx>7</codec-rtp-session-idx></ns1:zlqtc-codec-reply>";

struct Road {
  const char* name;
  Peer peer;
  RawHttpServer::Reply raw;  // Peer::raw only
  int server_result;         // Peer::skeleton: result of the create
  int fail_port_call, fail_rtp_call;
  bool with_release, stale_slot, port_writes_handle;
  int want_rc;
  std::vector<std::string> want_calls;
  int want_server_frees;
};

std::ostream& operator<<(std::ostream& os, const Road& r) { return os << r.name; }

// One road per row.
// clang-format off
const Road kRoads[] = {
    {"port_fails_on_leg_a", Peer::skeleton, {}, 0, 1, 0, true, false, true, 11, {"port a"}, 0},
    {"port_fails_on_leg_b", Peer::skeleton, {}, 0, 2, 0, true, false, true, 11,
     {"port a", "port b", "release 20000 h1"}, 0},
    {"server_result_3", Peer::skeleton, {}, 3, 0, 0, true, false, true, 3,
     {"port a", "port b", "release 20000 h1", "release 20002 h2"}, 0},
    {"server_result_3_without_release", Peer::skeleton, {}, 3, 0, 0, false, false, true, 3, {"port a", "port b"}, 0},
    {"no_server", Peer::nobody, {}, 0, 0, 0, true, false, true, -1,
     {"port a", "port b", "release 20000 h1", "release 20002 h2"}, 0},
    {"create_rtp_fails_on_leg_a", Peer::skeleton, {}, 0, 0, 1, true, false, true, 12,
     {"port a", "port b", "rtp h1", "release 20000 h1", "release 20002 h2"}, 1},
    {"create_rtp_fails_on_leg_b", Peer::skeleton, {}, 0, 0, 2, true, false, true, 12,
     {"port a", "port b", "rtp h1", "rtp h2", "destroy h1", "release 20002 h2"}, 1},
    {"reused_slot_with_stale_handles", Peer::skeleton, {}, 3, 0, 0, true, true, false, 3,
     {"port a", "port b", "release 20000 h0", "release 20002 h0"}, 0},
    {"empty_http_body", Peer::raw, {"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", After::close}, 0, 0, 0, true,
     false, true, -1, {"port a", "port b", "release 20000 h1", "release 20002 h2"}, 0},
    {"envelope_without_reply", Peer::raw,
     {RawHttpServer::http_ok(kEnvelope + "</SOAP-ENV:Body></SOAP-ENV:Envelope>"), After::keep}, 0, 0, 0, true, false,
     true, -1, {"port a", "port b", "release 20000 h1", "release 20002 h2"}, 0},
    {"result_not_a_number", Peer::raw,
     {RawHttpServer::http_ok(kEnvelope + "<ns1:zlqtc-codec-reply><result>none</result></ns1:zlqtc-codec-reply>"
                                         "</SOAP-ENV:Body></SOAP-ENV:Envelope>"),
      After::keep},
     0, 0, 0, true, false, true, -1, {"port a", "port b", "release 20000 h1", "release 20002 h2"}, 0},
    {"truncated_reply", Peer::raw,
     {RawHttpServer::http_ok(kEnvelope + "<ns1:zlqtc-codec-reply><result>0</result></ns1:zlqtc-codec-reply>"
                                         "</SOAP-ENV:Body></SOAP-ENV:Envelope>")
          .substr(0, 200),
      After::close},
     0, 0, 0, true, false, true, -1, {"port a", "port b", "release 20000 h1", "release 20002 h2"}, 0},
    {"not_xml", Peer::raw, {RawHttpServer::http_ok("this is not XML"), After::close}, 0, 0, 0, true, false, true, -1,
     {"port a", "port b", "release 20000 h1", "release 20002 h2"}, 0},
    {"server_closes_with_its_answer", Peer::raw,
     {"HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nConnection: close\r\n\r\n" + kEnvelope +
          "<ns1:zlqtc-codec-reply><codec-rtp-session-idx>7</codec-rtp-session-idx></ns1:zlqtc-codec-reply>"
          "</SOAP-ENV:Body></SOAP-ENV:Envelope>",
      After::close},
     0, 0, 0, true, false, true, -1, {"port a", "port b", "release 20000 h1", "release 20002 h2"}, 0},
    {"connection_reset", Peer::raw, {"", After::reset}, 0, 0, 0, true, false, true, -1,
     {"port a", "port b", "release 20000 h1", "release 20002 h2"}, 0},
    {"peer_already_closed", Peer::closed_peer, {}, 0, 0, 0, true, false, true, -1,
     {"port a", "port b", "release 20000 h1", "release 20002 h2"}, 0},
    // Exact Content-Length, connection kept: the reply's end never comes.
    {"reply_without_body_end", Peer::raw,
     {RawHttpServer::http_ok(kEnvelope + kCreated + "</SOAP-ENV:Envelope>"), After::keep}, 0, 0, 0, true, false,
     true, -1, {"port a", "port b", "release 20000 h1", "release 20002 h2"}, 0},
    {"garbage_after_envelope", Peer::raw,
     {RawHttpServer::http_ok(kEnvelope + kCreated + "</SOAP-ENV:Body></SOAP-ENV:Envelope><x/>"), After::keep}, 0, 0,
     0, true, false, true, -1, {"port a", "port b", "release 20000 h1", "release 20002 h2"}, 0},
    // Bytes beyond the Content-Length: no request asked for them.
    {"bytes_after_the_reply", Peer::raw,
     {RawHttpServer::http_ok(kEnvelope + kCreated + "</SOAP-ENV:Body></SOAP-ENV:Envelope>") + "HTTP/1.1",
      After::keep},
     0, 0, 0, true, false, true, -1, {"port a", "port b", "release 20000 h1", "release 20002 h2"}, 0},
};
// clang-format on

class FailureRoadTest : public NodeTest, public ::testing::WithParamInterface<Road> {};

TEST_P(FailureRoadTest, GivesBackWhatItMade) {
  const Road& road = GetParam();
  std::unique_ptr<SoapTestServer> skeleton;
  std::unique_ptr<RawHttpServer> raw;
  std::string url = "http://127.0.0.1:1";  // nothing listens on port 1
  if (road.peer == Peer::skeleton) {
    skeleton = std::make_unique<SoapTestServer>();
    skeleton->on_create = [&road](const zlqtc_codec_request_t&, zlqtc_codec_reply_t* r) {
      r->codec_rtp_session_idx = 0x10009;
      r->result = road.server_result;
    };
    url = skeleton->url();
  } else if (road.peer == Peer::raw) {
    raw = std::make_unique<RawHttpServer>();
    raw->push(road.raw);
    url = raw->url();
  } else if (road.peer == Peer::closed_peer) {
    zlqtc_node::link_set_connector(connect_to_closed_peer);
  }
  start(url, road.with_release);
  g_app.fail_port_call = road.fail_port_call;
  g_app.fail_rtp_call = road.fail_rtp_call;
  g_app.port_writes_handle = road.port_writes_handle;
  if (road.stale_slot) {  // what an earlier session left in the slot taken next
    zlqtc_rtp_session_t& stale = zlqtc_rtp_session_table[1];
    stale.codec_reply.tx_fd = reinterpret_cast<void*>(98);
    stale.codec_reply.rx_fd = reinterpret_cast<void*>(99);
  }

  zlqtc_codec_request_t req = request();
  zlqtc_codec_reply_t reply{};
  reply.codec_rtp_session_idx = 0xdead;
  EXPECT_EQ(zlqtc_create_transcoding_session(&req, &reply, 0), road.want_rc);
  zlqtc_node::link_set_connector(nullptr);
  EXPECT_EQ(g_app.log, road.want_calls);
  EXPECT_EQ(reply.codec_rtp_session_idx, 0xdeadu);  // untouched
  EXPECT_EQ(req.a.host_udp_port, 0u);
  for (const zlqtc_rtp_session_t& slot : zlqtc_rtp_session_table) ASSERT_EQ(slot.init, 0u);
  // Whatever the server may have made on a connection whose reply could not
  // be read ends with that connection.
  if (raw) {
    EXPECT_EQ(zlqtc_node::link_current(), 0u);
  }
  if (skeleton) {
    EXPECT_EQ(skeleton->frees(), road.want_server_frees);
    if (road.want_server_frees > 0) {
      EXPECT_EQ(skeleton->freed(), std::vector<uint32_t>{0x10009u});
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Roads, FailureRoadTest, ::testing::ValuesIn(kRoads),
                         [](const ::testing::TestParamInfo<Road>& info) {
                           return std::string(info.param.name);
                         });

// A callback may end the library (it takes no lock): the create in progress
// then fails on its own road and gives back what it made.
int shut_down_and_fail(void*, zlqtc_codec_request_leg_t*, zlqtc_codec_reply_leg_t*, void**) {
  zlqtc_deactivate_modules();
  return ZLTC_ERROR_CREATE_RTP;
}

class ShutdownFromCallbackTest : public NodeTest {};

TEST_F(ShutdownFromCallbackTest, CreateFailsAndGivesBackItsPorts) {
  SoapTestServer server;
  start(server.url());
  zlqtc_init_cfg_t cfg = app_config();
  cfg.create_rtp = shut_down_and_fail;
  int detected = 0;
  ASSERT_EQ(zlqtc_detect_init_modules(&cfg, &detected), 0);
  zlqtc_codec_request_t req = request();
  zlqtc_codec_reply_t reply{};
  EXPECT_EQ(zlqtc_create_transcoding_session(&req, &reply, 0), ZLTC_ERROR_CREATE_RTP);
  EXPECT_EQ(g_app.log,
            (std::vector<std::string>{"port a", "port b", "release 20000 h1", "release 20002 h2"}));
  for (const zlqtc_rtp_session_t& slot : zlqtc_rtp_session_table) ASSERT_EQ(slot.init, 0u);
}

}  // namespace
}  // namespace zlqtest
