/* Text forms of OCTVC1 values for consoles and logs. C and C++.
 *
 * Every function writes into or reads from memory the caller provides,
 * keeps no state, may run on any number of threads at once and reports
 * nothing: a text that does not match leaves the unread part of the target
 * as it was; an address of an unknown IP version gives an empty text.
 * Output buffers must hold at least the sizes below, terminator included;
 * nothing is written beyond them. */
#ifndef OCTVC1_TEXT_H
#define OCTVC1_TEXT_H

#include "octvc1/octvc1_api.h"

#include "octvc1/oct_types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define cOCTVC1_TEXT_MAC_SIZE 18      /* "00-1b-2c-0a-ff-01" */
#define cOCTVC1_TEXT_IPV4_SIZE 16     /* "255.255.255.255" */
#define cOCTVC1_TEXT_IPV6_SIZE 40     /* eight groups of four digits */
#define cOCTVC1_TEXT_UDP_IPV4_SIZE 22 /* "255.255.255.255:65535" */
#define cOCTVC1_TEXT_UDP_IPV6_SIZE 48 /* "[" IPv6 "]:65535" */
#define cOCTVC1_TEXT_DTMF_SIZE 13     /* "Unknown DTMF" */

/* "1a-2b-3c": three hexadecimal words (blanks before each, "0x" optional)
 * into aulHandle[0..2]; stops at the first word that does not match. */
OCTVC1_API void OctVocStr2Handle(tOCTVC1_HANDLE* f_pHandle, const tOCT_INT8_CHAR* f_pszHandle);

/* Six bytes as "%02x-%02x-%02x-%02x-%02x-%02x"; f_pszMacAddr: 18 chars. */
OCTVC1_API void OctVocSamplesMacAddr2Str(tOCT_INT8_CHAR* f_pszMacAddr, const tOCT_UINT8 f_abyMacAddr[6]);

/* Six "-"-separated fields of one or two hexadecimal digits, either case, into
 * the six bytes; stops at the first field that does not match. */
OCTVC1_API void OctVocSamplesStr2MacAddr(tOCT_UINT8 f_abyMacAddr[6], const tOCT_INT8_CHAR* f_pszMacAddr);

/* IPv4 "192.168.1.2" (16 chars) or IPv6 as eight full groups (40 chars). */
OCTVC1_API void OctVocSamplesIpAddr2Str(tOCT_INT8_CHAR* f_pszIpAddr, const tOCTDEV_IP_ADDRESS* f_pIpAddr);

/* "192.168.1.2:5060" (22 chars) or "[<IPv6>]:5060" (48 chars). A port above
 * 65535 is printed as far as the buffer of that size allows. */
OCTVC1_API void OctVocSamplesUdpAddr2Str(tOCT_INT8_CHAR* f_pszUdpAddr, const tOCTDEV_UDP_ADDRESS* f_pUdpAddr);

/* "DTMF 0" .. "DTMF D" for ids 0..15, else "Unknown DTMF"; 13 chars. */
OCTVC1_API void OctVocSamplesDtmfToneId2Str(tOCT_INT8_CHAR* f_pszDtmfTone, tOCT_UINT32 f_ulDtmfToneId);

#ifdef __cplusplus
}
#endif

#endif /* OCTVC1_TEXT_H */
