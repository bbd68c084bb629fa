/* Library mode in one page: an application that links libzlq-tc and drives
 * the DSP modules behind one host interface itself.
 *
 *   library_mode [interface]     (default zlqh0, the test network's)
 *
 * It fills the configuration block from the interface, detects and
 * activates the modules, creates one PCMU <-> PCMA session, prints the
 * module's reply, frees the session and deactivates the modules. Needs root
 * (raw sockets). Against emulated modules (scripts/demo runs it too):
 *
 *   scripts/testnet up 2
 *   ip netns exec zlqnet-host build/examples/library_mode
 *   scripts/testnet down
 *
 * "module N" is the library's module number: 1, 2, ... in the order the
 * modules are found. A module's address and ports count its place behind
 * the interface from 0 (host .100, .101, ... here), and so does dspsim: on
 * the test network its module m is the library's module m + 1. */
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "zlqtc/zlqtc.h"
#include "zlqtc/zlqtc_host_nic.h"
#include "zlqtc/zlqtc_modules.h"
#include "zlqtc/zlqtc_session.h"

/* The library's messages; DEBUG and STATS are left out. */
static int print_log(int level, const char* format, ...) {
  if (level < ZLQTC_LOGLEVEL_WARN) return 0;
  va_list args;
  va_start(args, format);
  printf("[%-11s] ", ZLQTC_LOGLEVEL_DECODE(level));
  vprintf(format, args);
  va_end(args);
  return 0;
}

/* The application's RTP side. A real application opens a socket per leg
 * here; this one only hands out port numbers and remembers nothing. */
static uint32_t next_port = 40000;

static int create_rtp_port(void* usr_priv, uint32_t host_ip, uint32_t* port, void** rtp_fd) {
  (void)usr_priv;
  (void)host_ip;
  *port = next_port;
  next_port += 2; /* RTCP on the next port */
  *rtp_fd = NULL;
  return 0;
}

static int create_rtp(void* usr_priv, zlqtc_codec_request_leg_t* request_leg,
                      zlqtc_codec_reply_leg_t* reply_leg, void** rtp_fd) {
  (void)usr_priv;
  printf("application: RTP %u -> module " ZLQTC_NIPV4_FMT ":%u, payload type %u\n",
         request_leg->host_udp_port, ZLQTC_NIPV4(reply_leg->codec_ip), reply_leg->codec_udp_port,
         reply_leg->iana_code);
  *rtp_fd = NULL;
  return 0;
}

static int destroy_rtp(void* usr_priv, void* rtp_fd) {
  (void)usr_priv;
  (void)rtp_fd;
  return 0;
}

/* One host interface with every module found behind it. */
static int fill_config(zlqtc_init_cfg_t* cfg, const char* ifname) {
  system_eth_cfg_t* nic = NULL;
  if (zlqtc_detect_eth_dev() <= 0 || zlqtc_find_ethconf(ifname, NULL, &nic) != 0) {
    fprintf(stderr, "library_mode: no usable interface %s\n", ifname);
    return -1;
  }
  memset(cfg, 0, sizeof *cfg);
  cfg->operation_mode = ZLQTC_MODE_LIBRARY;
  cfg->host_nic_vocallo_sz = 1;
  zlqtc_host_nic_vocallo_cfg_t* host = &cfg->host_nic_vocallo_cfg[0];
  host->host_mac = nic->mac;
  host->host_ip = nic->ip.ip;
  host->host_ip_netmask = nic->mask.ip;
  host->gateway_ip = nic->gateway.ip;
  host->vocallo_ip = (nic->ip.ip & nic->mask.ip) | 100; /* modules at .100, .101, ... */
  host->vocallo_ip_netmask = nic->mask.ip;
  host->vocallo_base_udp_port = 20000; /* 2000 ports per module */
  host->vocallo_macs_sz = 0;           /* 0: every module behind the interface */
  cfg->log = print_log;
  cfg->create_rtp_port = create_rtp_port;
  cfg->create_rtp = create_rtp;
  cfg->destroy_rtp = destroy_rtp;
  return 0;
}

static void print_leg(const char* name, const zlqtc_codec_reply_leg_t* leg) {
  printf("  leg %s: module " ZLQTC_NIPV4_FMT ":%u  application " ZLQTC_NIPV4_FMT ":%u  payload type %u\n",
         name, ZLQTC_NIPV4(leg->codec_ip), leg->codec_udp_port, ZLQTC_NIPV4(leg->host_ip), leg->host_udp_port,
         leg->iana_code);
}

int main(int argc, char** argv) {
  const char* ifname = argc > 1 ? argv[1] : "zlqh0";
  static zlqtc_init_cfg_t cfg; /* large: keep it off the stack */
  if (fill_config(&cfg, ifname) != 0) return 1;

  int detected = 0, activated = 0;
  if (zlqtc_detect_init_modules(&cfg, &detected) != 0) {
    fprintf(stderr, "library_mode: no module detected behind %s\n", ifname);
    zlqtc_deactivate_modules();
    return 1;
  }
  printf("detected %d module(s)\n", detected);
  if (zlqtc_activate_modules(&cfg, &activated) != 0) {
    fprintf(stderr, "library_mode: no module activated\n");
    zlqtc_deactivate_modules();
    return 1;
  }
  printf("activated %d module(s)\n", activated);

  int app_tag = 1; /* anything non-null: handed back to the callbacks */
  zlqtc_codec_request_t request;
  memset(&request, 0, sizeof request);
  request.usr_priv = &app_tag;
  request.tag = 1;
  request.a.codec_id = ZLQTC_CODEC_PCMU;
  request.a.ms = 20;
  request.b.codec_id = ZLQTC_CODEC_PCMA;
  request.b.ms = 20;
  zlqtc_codec_reply_t reply;
  memset(&reply, 0, sizeof reply);
  int status = 0;
  if (zlqtc_create_transcoding_session(&request, &reply, 0) != 0) {
    fprintf(stderr, "library_mode: session refused, result %d\n", reply.result);
    status = 1;
  } else {
    printf("session 0x%08x on module %u (%s, " ZLQTC_NIPV4_FMT ")\n", reply.codec_rtp_session_idx,
           reply.codec_module_session_idx, zlqtc_module_mac((uint16_t)reply.codec_module_session_idx),
           ZLQTC_NIPV4(reply.a.codec_ip));
    print_leg("A", &reply.a);
    print_leg("B", &reply.b);
    if (zlqtc_free_transcoding_session(&reply) != 0) {
      fprintf(stderr, "library_mode: free failed\n");
      status = 1;
    } else {
      printf("session freed\n");
    }
  }

  zlqtc_deactivate_modules();
  printf("modules deactivated\n");
  return status;
}
