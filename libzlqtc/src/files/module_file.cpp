// Module file open and close, chunked writes and the progress indicator of
// the file transfers.
#include "files/module_file.h"

#include <cstdio>
#include <cstring>

#include "cmds/cmd_execute.h"

namespace zlqtc {

namespace {

constexpr std::size_t kMaxModuleFileName = cOCTVC1_MAIN_FILE_NAME_MAX_LENGTH - 2;  // 126
constexpr std::uint32_t kWriteTimeoutMs = 2000000;
constexpr char kProgressCycle[] = "-\\|/";

}  // namespace

void SetModuleFileName(char (&field)[cOCTVC1_MAIN_FILE_NAME_MAX_LENGTH], const char* name) {
  std::memset(field, 0, sizeof field);
  if (name != nullptr) std::memcpy(field, name, strnlen(name, kMaxModuleFileName));
}

ModuleFile::~ModuleFile() {
  if (is_open()) CloseAndForget();
}

std::uint32_t ModuleFile::Open(const char* name, std::uint32_t access_mode) {
  auto cmd = octvc1::DefaultImage<tOCTVC1_MAIN_MSG_FILE_OPEN_CMD>();
  SetModuleFileName(cmd.szFileName, name);
  cmd.ulAccessMode = access_mode;
  tOCTVC1_MAIN_MSG_FILE_OPEN_RSP rsp;
  const std::uint32_t rc = zlq_execute(ctx_, cmd, rsp);
  handle_ = rc == cOCTVC1_RC_OK ? rsp.hFile : kZlqHandleNone;
  return rc;
}

std::uint32_t ModuleFile::Close() {
  auto cmd = octvc1::DefaultImage<tOCTVC1_MAIN_MSG_FILE_CLOSE_CMD>();
  cmd.hFile = handle_;
  tOCTVC1_MAIN_MSG_FILE_CLOSE_RSP rsp;
  const std::uint32_t rc = zlq_execute(ctx_, cmd, rsp);
  if (rc == cOCTVC1_RC_OK) handle_ = kZlqHandleNone;
  return rc;
}

std::uint32_t ModuleFile::CloseAndForget() {
  const std::uint32_t rc = Close();
  handle_ = kZlqHandleNone;
  return rc;
}

ChunkWriter::ChunkWriter(const ModuleFile& file)
    : ctx_(file.ctx()), cmd_(octvc1::DefaultImage<tOCTVC1_MAIN_MSG_FILE_WRITE_CMD>()) {
  cmd_.hFile = file.handle();
}

bool ChunkWriter::Send(std::uint32_t count) {
  cmd_.ulNumBytesToWrite = count;
  tOCTVC1_MAIN_MSG_FILE_WRITE_RSP rsp;
  const std::uint32_t rc = zlq_execute(ctx_, cmd_, rsp, kWriteTimeoutMs);
  if (rc != cOCTVC1_RC_OK) {
    ZLQTC_ERROR("Error: tOCTVC1_MAIN_MSG_FILE_WRITE_CMD failed, rc = 0x%08x (%s)\n", rc,
                octvc1_rc2string(rc));
    return false;
  }
  if (rsp.ulNumBytesWritten != count) {
    ZLQTC_ERROR("\n\nError: failed to write to the remote file\n");
    return false;
  }
  return true;
}

void TransferProgress::Tick() {
  if (!enabled_) return;
  std::printf("\t%s %c\r", verb_, kProgressCycle[next_]);
  std::fflush(stdout);
  next_ = (next_ + 1) % (sizeof kProgressCycle - 1);
}

void LogWriteOpenFailure(std::uint32_t rc) {
  ZLQTC_ERROR("Error: cOCTVC1_MAIN_MSG_FILE_OPEN_CID failed, rc = 0x%08x (%s)\n", rc, octvc1_rc2string(rc));
}

}  // namespace zlqtc
