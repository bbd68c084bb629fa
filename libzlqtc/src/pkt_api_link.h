// The module-link record: the packet-API instance, connection and session
// through which every command to one module goes.
#pragma once

#include "octvc1/octvc1_pkt_api.h"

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
