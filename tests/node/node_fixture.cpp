/*
 * Stands in for the application that uses the library: the callbacks write each call into the
 * shared g_app, and the builders make a valid configuration and requests. NodeTest::start resets
 * the library's session table and g_app before it initialises, so handles count from 1 and ports
 * from 20000 in each start.
 */
#include "node_fixture.h"

namespace zlqtest {

AppCalls g_app;

std::string handle_name(void* h) { return "h" + std::to_string(reinterpret_cast<uintptr_t>(h)); }

namespace {

int port_cb(void* priv, uint32_t host_ip, uint32_t* port, void** handle) {
  (void)priv;
  ++g_app.port_calls;
  g_app.log.push_back("port " + std::string(host_ip == 0x0a000001u ? "a" : "b"));
  // The count was raised above, so fail_port_call is 1-based and 0 never matches. A failing call
  // writes neither port nor handle and uses up no port number.
  if (g_app.port_calls == g_app.fail_port_call) return ZLTC_ERROR_CREATE_RTP_PORT;
  *port = g_app.next_port;
  g_app.next_port += 2;
  if (g_app.port_writes_handle)
    *handle = reinterpret_cast<void*>(static_cast<uintptr_t>(g_app.next_handle++));
  return 0;
}

int rtp_cb(void* priv, zlqtc_codec_request_leg_t*, zlqtc_codec_reply_leg_t*, void** handle) {
  (void)priv;
  ++g_app.rtp_calls;
  // Logged before the result is chosen, so a failing call shows in the log too.
  g_app.log.push_back("rtp " + handle_name(*handle));
  return g_app.rtp_calls == g_app.fail_rtp_call ? ZLTC_ERROR_CREATE_RTP : 0;
}

int destroy_cb(void*, void* handle) {
  g_app.log.push_back("destroy " + handle_name(handle));
  return 0;
}

int release_cb(void*, uint32_t, uint32_t port, void* handle) {
  g_app.log.push_back("release " + std::to_string(port) + " " + handle_name(handle));
  return 0;
}

}  // namespace

zlqtc_init_cfg_t app_config(bool with_release) {
  zlqtc_init_cfg_t cfg;
  std::memset(&cfg, 0, sizeof cfg);
  cfg.operation_mode = ZLQTC_MODE_SOAP_CLIENT;
  cfg.create_rtp = rtp_cb;
  cfg.create_rtp_port = port_cb;
  cfg.destroy_rtp = destroy_cb;
  cfg.release_rtp_port = with_release ? release_cb : nullptr;
  return cfg;
}

zlqtc_codec_request_t request(uint32_t b_codec) {
  zlqtc_codec_request_t req;
  std::memset(&req, 0, sizeof req);
  req.tag = 7;
  req.a = {ZLQTC_CODEC_PCMU, 20, 0x0a000001u, 0xffffff00u, 0};
  req.b = {b_codec, 30, 0x0a000002u, 0xffffff00u, 0};
  return req;
}

zlqtc_codec_request_t mirror_of(const zlqtc_codec_request_t& req) {
  zlqtc_codec_request_t m = req;
  m.a = req.b;
  m.b = req.a;
  // create writes the chosen port back into its request; clearing both keeps such ports out of the
  // mirror.
  m.a.host_udp_port = m.b.host_udp_port = 0;
  return m;
}

void NodeTest::start(const std::string& url, bool with_release) {
  std::memset(zlqtc_rtp_session_table, 0, sizeof zlqtc_rtp_session_table);
  zlqtc_rtp_session_table_idx = 0;
  g_app = AppCalls{};
  zlqtc_init_cfg_t cfg = app_config(with_release);
  int detected = 0;
  // A failed ASSERT leaves only start(), not the test that called it.
  ASSERT_EQ(zlqtc_detect_init_modules(&cfg, &detected), 0);
  ASSERT_EQ(zlqtc_set_soap_server_url(url.c_str()), 0);
}

void NodeTest::TearDown() { zlqtc_deactivate_modules(); }

}  // namespace zlqtest
