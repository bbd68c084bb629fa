// The dump of each received message to "eventprint.txt".
#include <fcntl.h>
#include <stdio_ext.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>

#include "zlq_locks/mutex.h"
#include "zlq_mg/zlq_mg_dump.h"

namespace {

constexpr const char* kDumpFile = "eventprint.txt";
constexpr mode_t kOwnerOnly = S_IRUSR | S_IWUSR;
// Most dumps go out in one write.
constexpr std::size_t kStreamBuffer = 16384;

// One dump at a time: each rewrites the file from its start, so two at once
// would mix.
zlq::Mutex dumpMutex;
char streamBuffer[kStreamBuffer] GUARDED_BY(dumpMutex);

// Where the printers' stream goes: the file from its start, with its
// length before and the length written so far.
struct Sink {
  int fd = -1;
  off_t before = 0;
  off_t written = 0;
};

// The file stays open from one dump to the next while its name still
// leads to it: a dump then costs a look at the name and a write, not an
// open and a close.
struct Held {
  int fd = -1;
  dev_t dev = 0;
  ino_t ino = 0;
};
Held held GUARDED_BY(dumpMutex);

bool sameFile(const struct stat& st) REQUIRES(dumpMutex) {
  return st.st_dev == held.dev && st.st_ino == held.ino;
}

// A file left by an older run may be readable by others.
void ownerOnly(int fd, const struct stat& st) {
  if ((st.st_mode & 07777) != kOwnerOnly) (void)::fchmod(fd, kOwnerOnly);
}

// The file for writing, owner-only, never through a symbolic link and
// never blocking on a special file; no fd when it cannot be opened. It is
// not truncated here but after the dump, to the dump's length: on ext4 a
// file truncated to nothing is flushed to the disk when it is closed,
// which would cost every message a disk write.
Sink openDumpFile() REQUIRES(dumpMutex) {
  struct stat st {};
  if (held.fd >= 0) {
    if (::fstatat(AT_FDCWD, kDumpFile, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) && sameFile(st)) {
      ownerOnly(held.fd, st);
      return Sink{held.fd, st.st_size};
    }
    ::close(held.fd);  // gone, replaced, or another directory
    held = Held{};
  }
  const int fd = ::open(kDumpFile, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, kOwnerOnly);
  if (fd < 0) return Sink{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return Sink{};
  }
  ownerOnly(fd, st);
  held = Held{fd, st.st_dev, st.st_ino};
  return Sink{fd, st.st_size};
}

ssize_t sinkWrite(void* cookie, const char* data, size_t len) {
  auto* sink = static_cast<Sink*>(cookie);
  size_t done = 0;
  while (done < len) {
    const ssize_t n = ::pwrite(sink->fd, data + done, len - done, sink->written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return done > 0 ? static_cast<ssize_t>(done) : -1;
    done += static_cast<size_t>(n);
    sink->written += n;
  }
  return static_cast<ssize_t>(done);
}

struct FileCloser {
  void operator()(FILE* fp) const { std::fclose(fp); }
};

}  // namespace

extern "C" {

S16 mgAccEvntPrntMgtMgcoTxnReq(MgMgcoMsg* msg) {
  zlq::MutexLock lock(dumpMutex);
  Sink sink = openDumpFile();
  if (sink.fd < 0) return 0;
  S16 rc = 0;
  {
    const cookie_io_functions_t io{nullptr, sinkWrite, nullptr, nullptr};
    std::unique_ptr<FILE, FileCloser> fp(fopencookie(&sink, "w", io));
    if (fp) {
      std::setvbuf(fp.get(), streamBuffer, _IOFBF, sizeof streamBuffer);
      // Only this thread writes it, under dumpMutex: no lock per call.
      __fsetlocking(fp.get(), FSETLOCKING_BYCALLER);
      std::fputs("The megaco message is: ", fp.get());
      rc = mgAccEvntPrntMgMgcoMsg(msg, fp.get());
    }
  }  // the stream's last bytes are written here
  // What an earlier, longer dump left beyond this one goes.
  if (sink.before > sink.written) (void)::ftruncate(sink.fd, sink.written);
  return rc;
}

void muPrntMgcoMsg(MgMgcoMsg* msg) { (void)mgAccEvntPrntMgtMgcoTxnReq(msg); }

}  // extern "C"
