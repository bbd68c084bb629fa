/* The structure, memory, copy and dump headers used from plain C: a message
 * is built from an event memory list, copied, dumped and freed. Runs before
 * main; a failure aborts the test program. */
#define _GNU_SOURCE
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <mgkit/mgco_utl.h>

#include "zlq_mg/zlq_mg_dump.h"

static void check(int ok, const char* what) {
  if (!ok) {
    fprintf(stderr, "C use failed: %s\n", what);
    abort();
  }
}

__attribute__((constructor)) static void useFromC(void) {
  MgMgcoMsg *msg = NULL, *copy = NULL;
  check(cmAllocEvnt(sizeof(MgMgcoMsg), 2048, NULL, (Ptr*)&msg) == ROK, "alloc");
  check(cmAllocEvnt(sizeof(MgMgcoMsg), 2048, NULL, (Ptr*)&copy) == ROK, "alloc copy");
  msg->pres.pres = PRSNT_NODEF;
  msg->mid.pres = PRSNT_NODEF;
  msg->mid.len = 2;
  check(cmGetMem(&msg->memCp, 2, (Ptr*)&msg->mid.val) == ROK, "mid");
  memcpy(msg->mid.val, "mg", 2);
  check(mgUtlCpyMgMgcoMsg(copy, msg, &copy->memCp) == ROK, "copy");
  mgUtlDelMgMgcoMsg(msg);

  char* text = NULL;
  size_t len = 0;
  FILE* fp = open_memstream(&text, &len);
  check(fp != NULL, "stream");
  check(mgAccEvntPrntMgMgcoMsg(copy, fp) == 0, "print");
  fclose(fp);
  const char* want =
      "\tPresent \n Authentication Header: \tNOT Present \n Version: \n\n MID:  Present \n Length:  2 "
      "\n Value: \n Hex:  6d  67 \n char:  m g\n Message Body: \n Body Type \n([0]MGT_ERRDESC\n [1]MGT_TXN) "
      ": ";
  check(strcmp(text, want) == 0, "text");
  free(text);
  mgUtlDelMgMgcoMsg(copy);
}
