// Copying a module file to the host, 400 bytes per command: any file by
// context, or the module dump by module id.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "cmds/cmd_execute.h"
#include "files/file_transfer.h"
#include "context/app_ctx.h"
#include "zlq_wire/scoped_fd.h"
#include "zlqtc/zlqtc_file.h"

namespace {

using octvc1::ScopedFd;
using zlqtc::ModuleFile;

constexpr const char* kReadFn = "zlqtc_read_file_from_vocallo";
constexpr const char* kModuleDumpFile = "sys/ssi.bin";

// An existing local file is written into only when it is this user's plain
// file with no other name: otherwise its owner could read what we write, or
// another file could be reached through a hard link.
bool IsOwnPrivateFile(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && st.st_nlink == 1;
}

int CreateLocalFile(const char* path, LocalFileCreation creation) {
  if (creation == LocalFileCreation::kOrdinary)
    return open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  const int fd = open(path, O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  if (!IsOwnPrivateFile(fd) || fchmod(fd, 0600) != 0 || ftruncate(fd, 0) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

void LogOpenFailure(std::uint32_t rc, const char* remotefile, const ModuleFile& file) {
  const int fd = static_cast<int>(file.handle());
  if (rc == cOCTVC1_MAIN_RC_FILE_NOT_FOUND || rc == cOCTVC1_MAIN_RC_FILE_ALREADY_OPENED) {
    ZLQTC_DEBUG("File read %s faield (%s) fd=%i\n", remotefile, octvc1_rc2string(rc), fd);
  } else {
    ZLQTC_ERROR("Error: cOCTVC1_MAIN_MSG_FILE_OPEN_CID %s failed, rc = 0x%08x (%s) fd=%i\n", remotefile, rc,
                octvc1_rc2string(rc), fd);
  }
}

// Reads until the module returns 0 bytes. The module's byte count is used
// only within the chunk, and a file that grows past max_bytes is cut off,
// so a module that never reports the end cannot keep the read going.
bool CopyChunks(const ModuleFile& file, int local_fd, const char* remotefile, bool progress,
                std::uint64_t max_bytes) {
  auto cmd = octvc1::DefaultImage<tOCTVC1_MAIN_MSG_FILE_READ_CMD>();
  cmd.hFile = file.handle();
  cmd.ulMaxNumBytesToRead = zlqtc::kFileChunkBytes;
  zlqtc::TransferProgress spinner(progress, "Reading");
  std::uint64_t total = 0;
  for (;;) {
    spinner.Tick();
    tOCTVC1_MAIN_MSG_FILE_READ_RSP rsp;
    const std::uint32_t rc = zlq_execute(file.ctx(), cmd, rsp);
    if (rc != cOCTVC1_RC_OK) {
      ZLQTC_ERROR("Error: cOCTVC1_MAIN_MSG_FILE_READ_CID failed, rc = 0x%08x (%s)\n", rc,
                  octvc1_rc2string(rc));
      return false;
    }
    const std::uint32_t count = rsp.ulNumBytesRead;
    if (count == 0) return true;
    if (count > zlqtc::kFileChunkBytes) {
      ZLQTC_ERROR("Error: cOCTVC1_MAIN_MSG_FILE_READ_CID returned %u bytes in a chunk of %u\n", count,
                  zlqtc::kFileChunkBytes);
      return false;
    }
    if (total + count > max_bytes) {
      ZLQTC_ERROR("Error: %s is larger than %llu bytes, read stopped\n", remotefile,
                  static_cast<unsigned long long>(max_bytes));
      return false;
    }
    if (!WriteAll(local_fd, rsp.abyData, count)) {
      ZLQTC_ERROR("\n\nError: failed to write to the local file\n");
      return false;
    }
    total += count;
  }
}

// Returns true when the module file was read to its end and closed.
bool ReadInto(ModuleFile& file, const char* localfile, const char* remotefile, bool progress,
              LocalFileCreation creation, std::uint64_t max_bytes) {
  const std::uint32_t open_rc = file.Open(remotefile, cOCTVC1_MAIN_FILE_ACCESS_MODE_READ);
  if (open_rc != cOCTVC1_RC_OK) {
    LogOpenFailure(open_rc, remotefile, file);
    return false;
  }
  const ScopedFd local(CreateLocalFile(localfile, creation));
  if (!local.ok()) {
    ZLQTC_ERROR("%s() Error: can't open %s\n", kReadFn, localfile);
    return false;
  }
  if (!CopyChunks(file, local.get(), remotefile, progress, max_bytes)) return false;

  ZLQTC_DEBUG("Read %s From Vocallo completed\n", remotefile);
  const std::uint32_t close_rc = file.Close();
  if (close_rc == cOCTVC1_RC_OK) return true;
  if (close_rc != cOCTVC1_MAIN_RC_FILE_ALREADY_CLOSED) {
    ZLQTC_ERROR("Error: On Normal Close cOCTVC1_MAIN_MSG_FILE_CLOSE_CID failed, rc = 0x%08x (%s)\n", close_rc,
                octvc1_rc2string(close_rc));
  }
  return false;
}

}  // namespace

int zlq_read_module_file(tOCTVOCSAMPLES_APP_CTX* ctx, const char* localfile, const char* remotefile,
                         bool progress, LocalFileCreation creation, std::uint64_t max_bytes) {
  if (ctx == nullptr || localfile == nullptr || remotefile == nullptr) return -1;
  ZLQTC_DEBUG("Reading %s From Vocallo\n", remotefile);
  ModuleFile file(ctx);
  if (ReadInto(file, localfile, remotefile, progress, creation, max_bytes)) return 0;
  if (file.is_open()) {
    ZLQTC_DEBUG("Read error closing file %s\n", remotefile);
    const std::uint32_t rc = file.CloseAndForget();
    if (rc != cOCTVC1_RC_OK && rc != cOCTVC1_MAIN_RC_FILE_ALREADY_CLOSED) {
      ZLQTC_ERROR("Error: On Error Handler cOCTVC1_MAIN_MSG_FILE_CLOSE_CID failed, rc = 0x%08x (%s)\n", rc,
                  octvc1_rc2string(rc));
    }
  }
  return -1;
}

extern "C" int zlqtc_read_file_from_vocallo(tOCTVOCSAMPLES_APP_CTX* AppCtx, const char* localfile,
                                            const char* remotefile, int progress) {
  return zlq_read_module_file(AppCtx, localfile, remotefile, progress != 0, LocalFileCreation::kOrdinary,
                              kZlqMaxModuleFileBytes);
}

extern "C" int zlqtc_module_read_sid(uint16_t module_idx, const char* local_file) {
  tOCTVOCSAMPLES_APP_CTX* ctx = zlq_module_by_id(module_idx);
  if (ctx == nullptr) return -1;
  // The dump is kept for later analysis: only its owner may read it.
  const int rc = zlq_read_module_file(ctx, local_file, kModuleDumpFile, false, LocalFileCreation::kOwnerOnly,
                                      kZlqMaxModuleFileBytes);
  if (rc == 0) zlqtc_delete_file_from_vocallo(ctx, kModuleDumpFile);
  return rc;
}
