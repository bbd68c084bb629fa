/* The return-code and text headers compile and work from plain C. */
#include <stdio.h>
#include <string.h>

#include "octvc1/octvc1_rc.h"
#include "octvc1/octvc1_text.h"

/* Runs return-code lookups and text conversions from plain C with no test framework. A mismatch is
   reported on stderr and added to one file-wide count without ending the run, and main turns that
   count into exit status 0 or 1. The conversions share one text buffer, so each result is compared
   before the next call overwrites it. */
static int failures;

static void expect_text(const char* what, const char* got, const char* want) {
  if (strcmp(got, want) != 0) {
    fprintf(stderr, "%s: got \"%s\", want \"%s\"\n", what, got, want);
    ++failures;
  }
}

int main(void) {
  tOCT_UINT8 mac[6] = {0};
  char text[cOCTVC1_TEXT_UDP_IPV6_SIZE];
  tOCTVC1_HANDLE handle = {{0, 0, 0}};
  tOCTDEV_UDP_ADDRESS udp;

  expect_text("timeout name", octvc1_rc2string(cOCTVC1_PKT_API_RC_TIMEOUT), "cOCTVC1_PKT_API_RC_TIMEOUT");
  expect_text("unknown code", octvc1_rc2string(0x0A0A0006u), "0x0A0A0006");

  OctVocSamplesStr2MacAddr(mac, "00-1B-2c-0a-ff-01");
  OctVocSamplesMacAddr2Str(text, mac);
  expect_text("mac", text, "00-1b-2c-0a-ff-01");

  memset(&udp, 0, sizeof udp);
  udp.IpAddress.ulIpVersion = cOCTDEV_IP_VERSION_ENUM_4;
  /* The IPv4 address is one word with its first octet in the highest byte: 0xC0A80102 reads as
     192.168.1.2. */
  udp.IpAddress.aulIpAddress[0] = 0xC0A80102u;
  udp.ulUdpPort = 5060;
  OctVocSamplesUdpAddr2Str(text, &udp);
  expect_text("udp", text, "192.168.1.2:5060");
  OctVocSamplesIpAddr2Str(text, &udp.IpAddress);
  expect_text("ip", text, "192.168.1.2");

  OctVocSamplesDtmfToneId2Str(text, 11);
  expect_text("dtmf", text, "DTMF #");

  OctVocStr2Handle(&handle, "1a-2b-3c");
  if (handle.aulHandle[0] != 0x1A || handle.aulHandle[1] != 0x2B || handle.aulHandle[2] != 0x3C) {
    fprintf(stderr, "handle: %x %x %x\n", handle.aulHandle[0], handle.aulHandle[1], handle.aulHandle[2]);
    ++failures;
  }
  return failures == 0 ? 0 : 1;
}
