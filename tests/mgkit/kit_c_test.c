/* The kit's headers compile as C and the services work from C. */
#include <stdio.h>

#include "mgkit/ssi.h"
#include "mgkit/hi_layer.h"
#include "mgkit/mg_layer.h"
#include "mgkit/testing/mg_stub.h"
#include "mgkit/mgt_mgco.h"

/* Exercises the kit from a C program: a header is packed and unpacked, a buffer is posted to a
   task, and the user interface is called directly. CHECK prints the failed condition and returns 1
   from main, so the first failure ends the run with a failing exit status. */
#define CHECK(cond)                                              \
  do {                                                           \
    if (!(cond)) {                                               \
      fprintf(stderr, "%s:%d: %s\n", __FILE__, __LINE__, #cond); \
      return 1;                                                  \
    }                                                            \
  } while (0)

int main(void) {
  Buffer* m = NULL;
  Header hdr = {0};
  Header out = {0};
  SSTskId id = 0;
  Pst pst = {0};

  CHECK(SGetMsg(0, 0, &m) == ROK);
  hdr.transId = 77;
  hdr.elmId.elmnt = STGEN;
  CHECK(cmPkHeader(&hdr, m) == ROK);
  CHECK(cmUnpkHeader(&out, m) == ROK);
  /* The fields come back as 77 and STGEN only if packing and unpacking agree on their order. */
  CHECK(out.transId == 77 && out.elmId.elmnt == STGEN);

  CHECK(SInit() == ROK);
  CHECK(SRegTTsk(ENTHI, 0, TTNORM, PRIOR0, hiActvInit, hiActvTsk) == ROK);
  CHECK(SCreateSTsk(0, &id) == ROK);
  CHECK(SAttachTTsk(ENTHI, 0, id) == ROK);
  pst.dstEnt = ENTHI;
  /* The post hands m over, so it is not used again below. */
  CHECK(SPstTsk(&pst, m) == ROK);
  /* Undone in the reverse order of the setup: detach, deregister, then destroy the system task. */
  CHECK(SDetachTTsk(ENTHI, 0) == ROK);
  CHECK(SDeregTTsk(ENTHI, 0) == ROK);
  CHECK(SDestroySTsk(id) == ROK);

  /* The user interface from C, by direct call. */
  {
    Pst up = {0};
    MgMgtSta sta = {0};
    up.srcEnt = ENTMU;
    up.dstEnt = ENTMG;
    up.selector = 1;
    mgStubReset();
    CHECK(MgUiMgtBndReq(&up, 1, 2) == ROK);
    CHECK(mgStubBound(2) == TRUE);
    CHECK(mgStubInjectSta(2, &sta) == ROK);
    /* Only 2 was bound above, so injecting for 3 has to be refused. */
    CHECK(mgStubInjectSta(3, &sta) == RFAILED);
    mgStubReset();
  }
  CHECK(SDeInit() == ROK);
  return 0;
}
