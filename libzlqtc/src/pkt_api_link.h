// The module-link record: the packet-API instance, connection and session
// through which every command to one module goes. The handle types come from
// the packet API's public header when it is present; otherwise they are
// declared here, identically, as opaque pointers.
#pragma once

#if defined(__has_include)
#if __has_include("octvc1/octvc1_pkt_api.h")
#include "octvc1/octvc1_pkt_api.h"
#endif
#endif

// Same declarations as the packet API's header (repeating a typedef of the
// same type is allowed), so both may meet in one translation unit.
typedef struct tPKTAPI_INST_INF* tPOCTVC1_PKT_API_INST;
typedef struct tPKTAPI_CNCT_INF* tPOCTVC1_PKT_API_CNCT;
typedef struct tPKTAPI_SESS_INF* tPOCTVC1_PKT_API_SESS;

#ifndef OCTVOCSAMPLES_PKT_API_INFO_DEFINED
#define OCTVOCSAMPLES_PKT_API_INFO_DEFINED
// Each handle is null or live; the record is empty (all null) before open
// and after close.
typedef struct {
  tPOCTVC1_PKT_API_INST pPktApiInst;
  tPOCTVC1_PKT_API_CNCT pPktApiCnct;
  tPOCTVC1_PKT_API_SESS pPktApiSess;
} tOCTVOCSAMPLES_PKT_API_INFO;
#endif
