/* A check for the pure-C tests: reports the failed condition with its place
 * and counts it; main returns C_CHECK_RESULT. */
#ifndef TESTSUPPORT_C_CHECK_H
#define TESTSUPPORT_C_CHECK_H

#include <stdio.h>

static int c_check_failures;

#define CHECK(cond)                                              \
  do {                                                           \
    if (!(cond)) {                                               \
      fprintf(stderr, "%s:%d: %s\n", __FILE__, __LINE__, #cond); \
      ++c_check_failures;                                        \
    }                                                            \
  } while (0)

#define C_CHECK_RESULT (c_check_failures == 0 ? 0 : 1)

#endif /* TESTSUPPORT_C_CHECK_H */
