// Copying a local file or a memory range into a module file, 400 bytes per
// command, by context or by module id.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "cmds/cmd_execute.h"
#include "files/file_transfer.h"
#include "context/app_ctx.h"
#include "zlqtc/zlqtc_file.h"

namespace {

using zlqtc::ModuleFile;

// Sends a local file or a memory range to a module as a series of FILE_WRITE commands. Each
// transfer checks its source, opens the module file, builds a ChunkWriter from it, then fills the
// writer's buffer and sends it until the source runs out. The writer must come after the open
// because it copies the file handle once. The entries taking a module id look up the context and
// pass on to those taking a context.
constexpr std::uint32_t kWriteTimeoutMs = 2000000;

// FILE_WRITE on an open module file: the command is built once; each Send
// writes the first `count` bytes of data(). Failures are logged.
class ChunkWriter {
 public:
  explicit ChunkWriter(const ModuleFile& file)
      : ctx_(file.ctx()), cmd_(octvc1::DefaultImage<tOCTVC1_MAIN_MSG_FILE_WRITE_CMD>()) {
    cmd_.hFile = file.handle();
  }

  // This is the data area of the command itself, so callers fill it in place, at most
  // kFileChunkBytes at a time. It is not cleared between sends: after a short chunk the bytes past
  // count are still those of the chunk before.
  std::uint8_t* data() { return cmd_.abyData; }
  // count is 1..400. False when the module fails the command or writes
  // fewer bytes than sent.
  bool Send(std::uint32_t count) {
    cmd_.ulNumBytesToWrite = count;
    tOCTVC1_MAIN_MSG_FILE_WRITE_RSP rsp;
    const std::uint32_t rc = zlq_execute(ctx_, cmd_, rsp, kWriteTimeoutMs);
    if (rc != cOCTVC1_RC_OK) {
      ZLQTC_ERROR("Error: tOCTVC1_MAIN_MSG_FILE_WRITE_CMD failed, rc = 0x%08x (%s)\n", rc,
                  octvc1_rc2string(rc));
      return false;
    }
    // A partial write is not resumed: if 400 bytes were sent and 250 written, the transfer ends
    // here as failed.
    if (rsp.ulNumBytesWritten != count) {
      ZLQTC_ERROR("\n\nError: failed to write to the remote file\n");
      return false;
    }
    return true;
  }

 private:
  tOCTVOCSAMPLES_APP_CTX* ctx_;
  tOCTVC1_MAIN_MSG_FILE_WRITE_CMD cmd_;
};

// unique_ptr does not call its deleter on a null pointer, so a failed fopen never reaches fclose.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using LocalFile = std::unique_ptr<std::FILE, FileCloser>;

bool OpenForWrite(ModuleFile& file, const char* remotefile) {
  const std::uint32_t rc = file.Open(remotefile, cOCTVC1_MAIN_FILE_ACCESS_MODE_WRITE);
  if (rc != cOCTVC1_RC_OK) {
    ZLQTC_ERROR("Error: cOCTVC1_MAIN_MSG_FILE_OPEN_CID failed, rc = 0x%08x (%s)\n", rc, octvc1_rc2string(rc));
  }
  return rc == cOCTVC1_RC_OK;
}

bool CopyLocalFile(std::FILE* local, ChunkWriter& writer, bool progress) {
  zlqtc::TransferProgress spinner(progress, "Writing");
  // feof turns true only after a read has met the end. A file of 850 bytes goes out as 400, 400
  // and 50; one of 800 needs a third read that returns 0 and sends nothing.
  while (!std::feof(local)) {
    spinner.Tick();
    const std::size_t n = std::fread(writer.data(), 1, zlqtc::kFileChunkBytes, local);
    // Tested before the send, so bytes that came in ahead of a read error are not passed to the
    // module.
    if (std::ferror(local)) {
      ZLQTC_ERROR("\n\nError: failed to read from the local file\n");
      return false;
    }
    if (n == 0) continue;  // end of file is seen by the next test
    if (!writer.Send(static_cast<std::uint32_t>(n))) return false;
  }
  return true;
}

bool CopyRange(const std::uint8_t* cursor, const std::uint8_t* end, ChunkWriter& writer, bool progress) {
  zlqtc::TransferProgress spinner(progress, "Writing");
  while (cursor != end) {
    spinner.Tick();
    // The minimum is taken in size_t before narrowing, so a range of 4 GiB or more is not cut to
    // its low 32 bits. A range of 1000 bytes gives chunks of 400, 400 and 200.
    const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(end - cursor, zlqtc::kFileChunkBytes));
    std::memcpy(writer.data(), cursor, n);
    cursor += n;
    if (!writer.Send(n)) return false;
  }
  return true;
}

}  // namespace

extern "C" int zlqtc_write_file_to_vocallo(tOCTVOCSAMPLES_APP_CTX* AppCtx, const char* localfile,
                                           const char* remotefile, int progress) {
  if (AppCtx == nullptr || localfile == nullptr || remotefile == nullptr) return -1;
  // The local file is opened first, so a wrong local path returns before any command reaches the
  // module.
  const LocalFile local(std::fopen(localfile, "rb"));
  if (local == nullptr) {
    ZLQTC_ERROR("Error: can't open %s\n", localfile);
    return -1;
  }
  ModuleFile file(AppCtx);  // closed on every way out
  if (!OpenForWrite(file, remotefile)) return -1;
  ChunkWriter writer(file);
  if (!CopyLocalFile(local.get(), writer, progress != 0)) return -1;
  // Closing here clears the handle, so the destructor sends no second FILE_CLOSE.
  file.CloseAndForget();
  return 0;
}

extern "C" int zlqtc_write_bin_file_to_vocallo(tOCTVOCSAMPLES_APP_CTX* AppCtx, const char* bin_name,
                                               const void* bin_file, const void* bin_file_end,
                                               const char* remotefile, int progress) {
  if (AppCtx == nullptr || remotefile == nullptr) return -1;
  // Two null ends pass the check below as an empty range: the module file is then opened for
  // writing and closed without a single FILE_WRITE.
  const auto* begin = static_cast<const std::uint8_t*>(bin_file);
  const auto* end = static_cast<const std::uint8_t*>(bin_file_end);
  // A range that ends before it starts (or has one end only) would be read
  // far past its memory.
  if ((begin == nullptr) != (end == nullptr) || end < begin) {
    ZLQTC_ERROR("Error: invalid bin file %s, start=%p end=%p\n", bin_name != nullptr ? bin_name : "",
                bin_file, bin_file_end);
    return -1;
  }
  ZLQTC_DEBUG("Writing bin file %s, start=%p end=%p len=%i \n", bin_name != nullptr ? bin_name : "", bin_file,
              bin_file_end, static_cast<int>(end - begin));
  ModuleFile file(AppCtx);  // closed on every way out
  if (!OpenForWrite(file, remotefile)) return -1;
  ChunkWriter writer(file);
  if (!CopyRange(begin, end, writer, progress != 0)) return -1;
  file.CloseAndForget();
  return 0;
}

extern "C" int zlqtc_module_write_file(uint16_t module_idx, const char* local_file, const char* remote_file,
                                       int progress) {
  // Only the id is checked here; null paths are rejected by the function called below.
  tOCTVOCSAMPLES_APP_CTX* ctx = zlq_module_by_id(module_idx);
  if (ctx == nullptr) return -1;
  return zlqtc_write_file_to_vocallo(ctx, local_file, remote_file, progress);
}

extern "C" int zlqtc_module_write_bin_file(uint16_t module_idx, const char* bin_name, const void* bin_file,
                                           const void* bin_file_end, const char* remote_file, int progress) {
  tOCTVOCSAMPLES_APP_CTX* ctx = zlq_module_by_id(module_idx);
  if (ctx == nullptr) return -1;
  return zlqtc_write_bin_file_to_vocallo(ctx, bin_name, bin_file, bin_file_end, remote_file, progress);
}
