/* Client mode in a nutshell: an application that asks a zlqtc_server for a
 * transcoding session, shares it with the reverse direction, and frees both.
 *
 *   node_client [server URL]     (default: $ZLQTC_SERVER_URL, else the
 *                                 library's http://127.10.10.1:64055)
 *
 * The RTP callbacks only print: a real application would open its UDP
 * sockets in create_rtp_port and start sending in create_rtp. "module N" is
 * the server's module number (1, 2, ... in the order it found them), shown
 * with the module's address. ZLQTC_DEBUG set in the environment prints the
 * library's log on standard error. */
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "zlqtc/zlqtc_node.h"

static uint32_t next_port = 30000;

static int print_log(int level, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  fprintf(stderr, "[%s] ", zlqtc_loglevel_decode(level));
  vfprintf(stderr, format, ap);
  va_end(ap);
  return 0;
}

/* Reserve a host RTP port (RTCP on port + 1) and remember it as the handle. */
static int create_rtp_port(void* usr_priv, uint32_t host_ip, uint32_t* port, void** rtp_fd) {
  (void)usr_priv;
  *port = next_port;
  next_port += 2;
  *rtp_fd = (void*)(uintptr_t)*port;
  printf("  reserve port %u on " ZLQTC_NIPV4_FMT "\n", (unsigned)*port, ZLQTC_NIPV4(host_ip));
  return 0;
}

/* The server's endpoint is known: start the leg's RTP stream. */
static int create_rtp(void* usr_priv, zlqtc_codec_request_leg_t* req, zlqtc_codec_reply_leg_t* rep,
                      void** rtp_fd) {
  (void)usr_priv;
  printf("  stream %u -> " ZLQTC_NIPV4_FMT ":%u payload type %u (handle %lu)\n", (unsigned)req->host_udp_port,
         ZLQTC_NIPV4(rep->codec_ip), (unsigned)rep->codec_udp_port, (unsigned)rep->iana_code,
         (unsigned long)(uintptr_t)*rtp_fd);
  return 0;
}

static int destroy_rtp(void* usr_priv, void* rtp_fd) {
  (void)usr_priv;
  printf("  stop stream (handle %lu)\n", (unsigned long)(uintptr_t)rtp_fd);
  return 0;
}

static int release_rtp_port(void* usr_priv, uint32_t host_ip, uint32_t port, void* rtp_fd) {
  (void)usr_priv;
  (void)rtp_fd;
  printf("  give back port %u on " ZLQTC_NIPV4_FMT "\n", (unsigned)port, ZLQTC_NIPV4(host_ip));
  return 0;
}

static void print_reply(const char* what, const zlqtc_codec_reply_t* r) {
  printf("%s: session 0x%08X on module %u (" ZLQTC_NIPV4_FMT ")\n", what, (unsigned)r->codec_rtp_session_idx,
         (unsigned)r->codec_module_session_idx, ZLQTC_NIPV4(r->a.codec_ip));
  printf("  leg a: module " ZLQTC_NIPV4_FMT ":%u, payload type %u\n", ZLQTC_NIPV4(r->a.codec_ip),
         (unsigned)r->a.codec_udp_port, (unsigned)r->tx_iana);
  printf("  leg b: module " ZLQTC_NIPV4_FMT ":%u, payload type %u\n", ZLQTC_NIPV4(r->b.codec_ip),
         (unsigned)r->b.codec_udp_port, (unsigned)r->rx_iana);
}

int main(int argc, char** argv) {
  const char* url = argc > 1 ? argv[1] : getenv("ZLQTC_SERVER_URL");

  zlqtc_init_cfg_t cfg;
  memset(&cfg, 0, sizeof cfg);
  cfg.operation_mode = ZLQTC_MODE_SOAP_CLIENT;
  cfg.log = getenv("ZLQTC_DEBUG") != NULL ? print_log : NULL;
  cfg.create_rtp_port = create_rtp_port;
  cfg.create_rtp = create_rtp;
  cfg.destroy_rtp = destroy_rtp;
  cfg.release_rtp_port = release_rtp_port;
  int detected = 0;
  if (zlqtc_detect_init_modules(&cfg, &detected) != 0) return 1;
  if (url != NULL) zlqtc_set_soap_server_url(url);

  /* PCMU at 20 ms from 10.0.0.1 towards G.729 at 20 ms from 10.0.0.2. */
  zlqtc_codec_request_t req;
  memset(&req, 0, sizeof req);
  req.a.codec_id = ZLQTC_CODEC_PCMU;
  req.a.ms = 20;
  req.a.host_ip = 0x0a000001;
  req.a.host_netmask = 0xffffff00;
  req.b.codec_id = ZLQTC_CODEC_G729AB;
  req.b.ms = 20;
  req.b.host_ip = 0x0a000002;
  req.b.host_netmask = 0xffffff00;
  zlqtc_codec_reply_t reply;
  memset(&reply, 0, sizeof reply);
  printf("create:\n");
  int rc = zlqtc_create_transcoding_session(&req, &reply, 0);
  if (rc != 0) {
    fprintf(stderr, "create failed: %d\n", rc);
    zlqtc_deactivate_modules();
    return 1;
  }
  print_reply("created", &reply);

  /* The other direction of the same call shares the session: no exchange. */
  zlqtc_codec_request_t mirror = req;
  mirror.a = req.b;
  mirror.b = req.a;
  zlqtc_codec_reply_t mirror_reply;
  memset(&mirror_reply, 0, sizeof mirror_reply);
  rc = zlqtc_create_transcoding_session(&mirror, &mirror_reply, 0);
  if (rc != 0)
    fprintf(stderr, "mirror create failed: %d\n", rc);
  else
    print_reply("mirror", &mirror_reply);

  /* Either user may free first; the server hears of the second free only. */
  int rc_free = zlqtc_free_transcoding_session(&reply);
  if (rc == 0 && rc_free == 0) rc_free = zlqtc_free_transcoding_session(&mirror_reply);
  printf("freed: %d\n", rc_free);
  zlqtc_deactivate_modules();
  return rc == 0 && rc_free == 0 ? 0 : 1;
}
