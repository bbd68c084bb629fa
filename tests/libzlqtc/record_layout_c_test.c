/* The records the SOAP side copies whole keep the member order and widths of
 * the interface (x86-64: pointers 8 bytes, natural alignment). A member
 * moved, widened or inserted shows up here before it reaches a peer. */
#include <stddef.h>
#include <stdio.h>

#include "zlqtc/zlqtc.h"

/* One measured value beside its expected one. Record rows put 0 in both offsets, so the comparison
   in main checks a member's place and a whole record's size alike. */
struct field {
  const char* name;
  size_t offset, expected_offset;
  size_t width, expected_width;
};

/* The member is named through a null pointer only inside sizeof, which does not evaluate its
   operand, so nothing is dereferenced. The two stringized parts join into one literal, such as
   "zlqtc_codec_reply_t.tx_fd". */
#define FIELD(type, member, off, width) \
  { #type "." #member, offsetof(type, member), (off), sizeof(((type*)0)->member), (width) }
/* The total size also covers padding after the last member: in zlqtc_codec_request_t, b ends at 40
   + 20 = 60, but the 8-byte pointer alignment rounds the record up to 64. */
#define RECORD(type, size) \
  { #type, 0, 0, sizeof(type), (size) }

/* Gaps between rows are alignment padding and part of the layout. rtcp_enable ends at 17 while a
   starts at 20, and tx_iana ends at 76 while the pointer rx_fd waits until 80. Nested sizes carry
   through: 32 MAC records of 24 bytes place vocallo_macs_sz at 48 + 768 = 816, and 32
   configurations of 824 bytes place log at 8 + 26368 = 26376. A change to an inner record
   therefore means new numbers in the records that hold it. */
static const struct field fields[] = {
    FIELD(zlqtc_codec_request_leg_t, codec_id, 0, 4),
    FIELD(zlqtc_codec_request_leg_t, ms, 4, 4),
    FIELD(zlqtc_codec_request_leg_t, host_ip, 8, 4),
    FIELD(zlqtc_codec_request_leg_t, host_netmask, 12, 4),
    FIELD(zlqtc_codec_request_leg_t, host_udp_port, 16, 4),
    RECORD(zlqtc_codec_request_leg_t, 20),

    FIELD(zlqtc_codec_request_t, usr_priv, 0, 8),
    FIELD(zlqtc_codec_request_t, tag, 8, 8),
    FIELD(zlqtc_codec_request_t, rtcp_enable, 16, 1),
    FIELD(zlqtc_codec_request_t, a, 20, 20),
    FIELD(zlqtc_codec_request_t, b, 40, 20),
    RECORD(zlqtc_codec_request_t, 64),

    FIELD(zlqtc_codec_reply_leg_t, codec_ip, 0, 4),
    FIELD(zlqtc_codec_reply_leg_t, codec_netmask, 4, 4),
    FIELD(zlqtc_codec_reply_leg_t, codec_udp_port, 8, 4),
    FIELD(zlqtc_codec_reply_leg_t, host_ip, 12, 4),
    FIELD(zlqtc_codec_reply_leg_t, host_netmask, 16, 4),
    FIELD(zlqtc_codec_reply_leg_t, host_udp_port, 20, 4),
    FIELD(zlqtc_codec_reply_leg_t, iana_code, 24, 4),
    RECORD(zlqtc_codec_reply_leg_t, 28),

    FIELD(zlqtc_codec_reply_t, codec_module_session_idx, 0, 4),
    FIELD(zlqtc_codec_reply_t, codec_rtp_session_idx, 4, 4),
    FIELD(zlqtc_codec_reply_t, a, 8, 28),
    FIELD(zlqtc_codec_reply_t, b, 36, 28),
    FIELD(zlqtc_codec_reply_t, tx_fd, 64, 8),
    FIELD(zlqtc_codec_reply_t, tx_iana, 72, 4),
    FIELD(zlqtc_codec_reply_t, rx_fd, 80, 8),
    FIELD(zlqtc_codec_reply_t, rx_iana, 88, 4),
    FIELD(zlqtc_codec_reply_t, result, 92, 4),
    RECORD(zlqtc_codec_reply_t, 96),

    FIELD(zlqtc_eth_mac_t, mac_str, 0, 18),
    FIELD(zlqtc_eth_mac_t, mac, 18, 6),
    RECORD(zlqtc_eth_mac_t, 24),

    FIELD(zlqtc_host_nic_vocallo_cfg_t, vocallo_base_udp_port, 0, 4),
    FIELD(zlqtc_host_nic_vocallo_cfg_t, vocallo_ip, 4, 4),
    FIELD(zlqtc_host_nic_vocallo_cfg_t, vocallo_ip_netmask, 8, 4),
    FIELD(zlqtc_host_nic_vocallo_cfg_t, host_ip, 12, 4),
    FIELD(zlqtc_host_nic_vocallo_cfg_t, host_ip_netmask, 16, 4),
    FIELD(zlqtc_host_nic_vocallo_cfg_t, gateway_ip, 20, 4),
    FIELD(zlqtc_host_nic_vocallo_cfg_t, host_mac, 24, 24),
    FIELD(zlqtc_host_nic_vocallo_cfg_t, vocallo_macs, 48, 32 * 24),
    FIELD(zlqtc_host_nic_vocallo_cfg_t, vocallo_macs_sz, 816, 4),
    FIELD(zlqtc_host_nic_vocallo_cfg_t, silence_suppression, 820, 1),
    RECORD(zlqtc_host_nic_vocallo_cfg_t, 824),

    FIELD(zlqtc_init_cfg_t, operation_mode, 0, 4),
    FIELD(zlqtc_init_cfg_t, host_nic_vocallo_sz, 4, 4),
    FIELD(zlqtc_init_cfg_t, host_nic_vocallo_cfg, 8, 32 * 824),
    FIELD(zlqtc_init_cfg_t, log, 26376, 8),
    FIELD(zlqtc_init_cfg_t, create_rtp, 26384, 8),
    FIELD(zlqtc_init_cfg_t, create_rtp_port, 26392, 8),
    FIELD(zlqtc_init_cfg_t, destroy_rtp, 26400, 8),
    FIELD(zlqtc_init_cfg_t, release_rtp_port, 26408, 8),
    RECORD(zlqtc_init_cfg_t, 26416),
};

int main(void) {
  int failures = 0;
  /* The loop does not stop at the first mismatch. An inserted member shifts the ones after it, and
     the full list shows where the shift begins. */
  for (size_t i = 0; i < sizeof fields / sizeof fields[0]; ++i) {
    const struct field* f = &fields[i];
    if (f->offset != f->expected_offset || f->width != f->expected_width) {
      fprintf(stderr, "%s: offset %zu width %zu, expected offset %zu width %zu\n", f->name, f->offset,
              f->width, f->expected_offset, f->expected_width);
      ++failures;
    }
  }
  /* The exit status is reduced to 0 or 1, so the number of failures cannot wrap in it. */
  return failures == 0 ? 0 : 1;
}
