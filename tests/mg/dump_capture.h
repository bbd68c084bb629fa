// Runs a printer on a memory stream and returns what it wrote.
#ifndef TESTS_MG_DUMP_CAPTURE_H
#define TESTS_MG_DUMP_CAPTURE_H

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "zlq_mg/zlq_mg_dump.h"

namespace mgtest {

struct Printed {
  S16 rc;
  std::string text;
};

inline Printed capture(const std::function<S16(FILE*)>& print) {
  char* buf = nullptr;
  size_t len = 0;
  FILE* fp = open_memstream(&buf, &len);
  if (!fp) return {-1, ""};
  const S16 rc = print(fp);
  std::fclose(fp);
  std::string text(buf, len);
  std::free(buf);
  return {rc, text};
}

template <class T>
Printed capture(S16 (*printer)(const T*, FILE*), const T& x) {
  return capture([&](FILE* fp) { return printer(&x, fp); });
}

// One row of a printer table.
struct PrintCase {
  const char* name;
  std::function<S16(FILE*)> print;
  const char* expected;
  S16 rc = 0;
};

}  // namespace mgtest

#endif
