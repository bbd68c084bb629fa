/* The public headers compile as C, and the C interface works from C. */
#include <stdio.h>
#include <string.h>

#include "octvc1/oct_types.h"
#include "octosal.h"
#include "octtransapi_eth.h"
#include "octvc1/octvc1_cmd_image.h"
#include "octvc1/octvc1_msg_hdr.h"
#include "octvc1/octvc1_pkt_api.h"
#include "octvc1/octvc1_pkt_api_link.h"
#include "octvc1/octvc1_pkt_api_rc.h"
#include "testsupport/c_check.h"

/* The smallest command with a body: 24 bytes of header and one word. */
typedef struct {
  tOCTVC1_MSG_HEADER Header;
  tOCT_UINT32 ulBody;
} tTEST_CMD;

int main(void) {
  /* A static object in C needs constant initialisers, so this line compiles only while the header
     macro expands to constant expressions. */
  static const tTEST_CMD image = {mOCTVC1_CMD_IMAGE_HEADER(tTEST_CMD, 0x0011001D), 0};
  CHECK(image.Header.ulLength == sizeof(tTEST_CMD));

  tOCTVC1_PKT_API_INST_INIT_PARMS init;
  memset(&init, 0, sizeof init);
  init.ulMaxConnection = 1;
  init.ulMaxSession = 1;
  init.ulMaxSyncCmd = 8;
  /* The size query takes the same parameters as the init call, because the memory needed depends
     on the limits set above. */
  tOCTVC1_PKT_API_INST_GET_SIZE_PARMS size = {&init, 0};
  CHECK(OctVc1PktApiInstGetSize(&size) == 0 && size.ulRequiredSize > 0);
  /* The parameters are valid here, so the refusal comes from the null memory alone. */
  CHECK(OctVc1PktApiInstInit(NULL, &init) == cOCTVC1_PKT_API_RC_BAD_PARAM);

  tOCTVC1_PKT_API_GET_VERSION_PARMS version;
  CHECK(OctVc1PktApiGetVersion(&version) == 0 && strcmp(version.szApiVersion, "01.02.03.01") == 0);
  CHECK(g_abyPktApiMacAddrBroadcast[0] == 0xFF && g_abyPktApiMacAddrNull[5] == 0);
  CHECK(PktApiInstCalcElapsedTimeMs(100, 40) == 60);
  CHECK(OctTransApiEthClose(NULL) == -1);

  /* Closing a link that was never opened has to succeed. */
  tOCTVOCSAMPLES_PKT_API_INFO link = {NULL, NULL, NULL};
  CHECK(OctVocSamplesClosePktApiSession(&link) == 0);
  CHECK(g_abyNullMacAddr[0] == 0 && g_abyNullMacAddr[5] == 0);
  CHECK(OctVc1PktApiInstDiscoverDev(NULL, NULL) == cOCTVC1_PKT_API_RC_BAD_PARAM);

  /* The whole program counts as one test: any failed check turns "1 passed" into "0 passed",
     followed by the number of failures. */
  printf("%d passed, %d failed\n", c_check_failures == 0 ? 1 : 0, c_check_failures);
  return C_CHECK_RESULT;
}
