/* The kit's headers compile as C and the services work from C. */
#include <stdio.h>

#include "mgkit/ssi.h"
#include "mgkit/hi_layer.h"
#include "mgkit/mg_layer.h"

#define CHECK(cond)                                 \
  do {                                              \
    if (!(cond)) {                                  \
      fprintf(stderr, "%s:%d: %s\n", __FILE__, __LINE__, #cond); \
      return 1;                                     \
    }                                               \
  } while (0)

int main(void) {
  Buffer *m = NULL;
  Header hdr = {0};
  Header out = {0};
  SSTskId id = 0;
  Pst pst = {0};

  CHECK(SGetMsg(0, 0, &m) == ROK);
  hdr.transId = 77;
  hdr.elmId.elmnt = STGEN;
  CHECK(cmPkHeader(&hdr, m) == ROK);
  CHECK(cmUnpkHeader(&out, m) == ROK);
  CHECK(out.transId == 77 && out.elmId.elmnt == STGEN);

  CHECK(SInit() == ROK);
  CHECK(SRegTTsk(ENTHI, 0, TTNORM, PRIOR0, hiActvInit, hiActvTsk) == ROK);
  CHECK(SCreateSTsk(0, &id) == ROK);
  CHECK(SAttachTTsk(ENTHI, 0, id) == ROK);
  pst.dstEnt = ENTHI;
  CHECK(SPstTsk(&pst, m) == ROK);
  CHECK(SDetachTTsk(ENTHI, 0) == ROK);
  CHECK(SDeregTTsk(ENTHI, 0) == ROK);
  CHECK(SDestroySTsk(id) == ROK);
  CHECK(SDeInit() == ROK);
  return 0;
}
