// The dump of each received message to "eventprint.txt".
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <mutex>

#include "zlq_mg/zlq_mg_dump.h"

namespace {

constexpr const char* kDumpFile = "eventprint.txt";

// One dump at a time: a dump recreates the file, so two at once would mix.
std::mutex dumpMutex;

struct FileCloser {
  void operator()(FILE* fp) const { std::fclose(fp); }
};

// Recreates the file for writing, owner-only, never through a symbolic link
// and never blocking on a special file. Null when it cannot be opened.
FILE* openDumpFile() {
  const int fd = ::open(kDumpFile, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                        S_IRUSR | S_IWUSR);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  // A file left by an older run may be readable by others.
  (void)::fchmod(fd, S_IRUSR | S_IWUSR);
  FILE* fp = ::fdopen(fd, "w");
  if (!fp) ::close(fd);
  return fp;
}

}  // namespace

extern "C" {

S16 mgAccEvntPrntMgtMgcoTxnReq(MgMgcoMsg* msg) {
  std::lock_guard<std::mutex> lock(dumpMutex);
  std::unique_ptr<FILE, FileCloser> fp(openDumpFile());
  if (!fp) return 0;
  std::fputs("The megaco message is: ", fp.get());
  return mgAccEvntPrntMgMgcoMsg(msg, fp.get());
}

void muPrntMgcoMsg(MgMgcoMsg* msg) { (void)mgAccEvntPrntMgtMgcoTxnReq(msg); }

}  // extern "C"
