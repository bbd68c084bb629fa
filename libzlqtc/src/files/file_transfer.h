// File transfers between the host and one module, over the module's FILE
// commands, 400 data bytes per command: copy_from_module.cpp reads a module
// file to the host, copy_to_module.cpp writes one from a local file or a
// memory range, module_file.cpp holds what both use (below, in zlqtc) and
// the delete. Each entry returns 0 or -1 (logged); no module file stays open
// after a failure. They take no lock.
#pragma once

#include <cstddef>
#include <cstdint>

#include "context/app_ctx.h"
#include "octvc1/octvc1_main.h"
#include "zlqtc/zlqtc_module_cmd.h"

// How the local file of a read is made.
enum class LocalFileCreation {
  kOrdinary,   // created or truncated like any output file
  kOwnerOnly,  // mode 0600, never through a symbolic link, an existing file
               // only when it is a plain file of this user with one link
};

// A module file larger than this is not read to its end: the read fails.
inline constexpr std::uint64_t kZlqMaxModuleFileBytes = 64ull * 1024 * 1024;

// The read behind zlqtc_read_file_from_vocallo.
int zlq_read_module_file(tOCTVOCSAMPLES_APP_CTX* ctx, const char* localfile, const char* remotefile,
                         bool progress, LocalFileCreation creation, std::uint64_t max_bytes);

namespace zlqtc {

inline constexpr std::uint32_t kFileChunkBytes = cOCTVC1_MAIN_FILE_DATA_MAX_LENGTH;  // 400

// Copies at most 126 characters of name into a command's name field, the
// rest zero.
void SetModuleFileName(char (&field)[cOCTVC1_MAIN_FILE_NAME_MAX_LENGTH], const char* name);

// A module file opened for one transfer. handle() is 0xFFFFFFFF while no
// file is open. A file still open when the object goes is closed, result
// unused, so no failure path leaves it open on the module.
class ModuleFile {
 public:
  explicit ModuleFile(tOCTVOCSAMPLES_APP_CTX* ctx) : ctx_(ctx) {}
  ~ModuleFile();
  ModuleFile(const ModuleFile&) = delete;
  ModuleFile& operator=(const ModuleFile&) = delete;

  // FILE_OPEN with access mode 1 (read) or 2 (write); the module's code.
  std::uint32_t Open(const char* name, std::uint32_t access_mode);
  // FILE_CLOSE; the file counts as closed only when the module agrees.
  std::uint32_t Close();
  // FILE_CLOSE once more at most; the file counts as closed afterwards
  // whatever the module answers.
  std::uint32_t CloseAndForget();

  bool is_open() const { return handle_ != kZlqHandleNone; }
  std::uint32_t handle() const { return handle_; }
  tOCTVOCSAMPLES_APP_CTX* ctx() const { return ctx_; }

 private:
  tOCTVOCSAMPLES_APP_CTX* ctx_;
  std::uint32_t handle_ = kZlqHandleNone;
};

// "\tReading %c\r" / "\tWriting %c\r" on standard output before each data
// command, cycling through "-\|/" from the start at each transfer.
class TransferProgress {
 public:
  TransferProgress(bool enabled, const char* verb) : enabled_(enabled), verb_(verb) {}
  void Tick();

 private:
  bool enabled_;
  const char* verb_;
  std::size_t next_ = 0;
};

}  // namespace zlqtc
