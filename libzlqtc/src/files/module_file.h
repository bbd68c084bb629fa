// Pieces shared by the file transfers between the host and a module: the
// module file open for one transfer, the chunked FILE_WRITE, the module file
// name as commands carry it, and the progress indicator.
#pragma once

#include <cstddef>
#include <cstdint>

#include "module/app_ctx.h"
#include "octvc1/octvc1_main.h"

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

// FILE_WRITE on an open module file: the command is built once; each Send
// writes the first `count` bytes of data(). Failures are logged.
class ChunkWriter {
 public:
  explicit ChunkWriter(const ModuleFile& file);

  std::uint8_t* data() { return cmd_.abyData; }
  // count is 1..400. False when the module fails the command or writes
  // fewer bytes than sent.
  bool Send(std::uint32_t count);

 private:
  tOCTVOCSAMPLES_APP_CTX* ctx_;
  tOCTVC1_MAIN_MSG_FILE_WRITE_CMD cmd_;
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

// "Error: cOCTVC1_MAIN_MSG_FILE_OPEN_CID failed, ..." of the two writes.
void LogWriteOpenFailure(std::uint32_t rc);

}  // namespace zlqtc
