/* An application that uses gSOAP itself (Debian's shared libgsoap, its own
 * generated serializers and namespace table) links beside libzlqtc_node.
 * Each must keep its own: the application's table has no ns1 and its
 * serializers know no transcoding records, so a library that picked up
 * either would fail its exchange with the server. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "app.nsmap"
#include "soapH.h"
#include "zlqtc/zlqtc_node.h"

static int port_cb(void* p, uint32_t ip, uint32_t* port, void** fd) {
  (void)p;
  (void)ip;
  *port = 30000;
  *fd = NULL;
  return 0;
}
static int rtp_cb(void* p, zlqtc_codec_request_leg_t* a, zlqtc_codec_reply_leg_t* b, void** fd) {
  (void)p, (void)a, (void)b, (void)fd;
  return 0;
}
static int destroy_cb(void* p, void* fd) {
  (void)p, (void)fd;
  return 0;
}

int main(void) {
  struct soap* own = soap_new();
  if (own->namespaces != namespaces) {
    fprintf(stderr, "the application's context does not use the application's table\n");
    return 1;
  }

  zlqtc_init_cfg_t cfg;
  memset(&cfg, 0, sizeof cfg);
  cfg.create_rtp = rtp_cb;
  cfg.create_rtp_port = port_cb;
  cfg.destroy_rtp = destroy_cb;
  int detected = 0;
  if (zlqtc_detect_init_modules(&cfg, &detected) != 0) return 1;
  zlqtc_set_soap_server_url(getenv("ZLQTC_SERVER_URL"));
  zlqtc_codec_request_t req;
  memset(&req, 0, sizeof req);
  req.a.codec_id = ZLQTC_CODEC_PCMU;
  req.a.ms = 20;
  req.b.codec_id = ZLQTC_CODEC_PCMA;
  req.b.ms = 20;
  zlqtc_codec_reply_t reply;
  memset(&reply, 0, sizeof reply);
  int rc = zlqtc_create_transcoding_session(&req, &reply, 0);
  if (rc == 0) rc = zlqtc_free_transcoding_session(&reply);
  zlqtc_deactivate_modules();

  if (own->namespaces != namespaces) rc = 1;
  soap_free(own);
  if (rc != 0) fprintf(stderr, "session through libzlqtc_node failed: %d\n", rc);
  return rc == 0 ? 0 : 1;
}
