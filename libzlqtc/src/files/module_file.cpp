// What the file transfers share (the module file open for one transfer, its
// name as commands carry it, the progress indicator) and the delete.
#include "files/file_transfer.h"

#include <cstdio>
#include <cstring>

#include "cmds/cmd_execute.h"

namespace zlqtc {

namespace {

// Keeps the handle of a module file in step with the open and close commands, so that the
// destructor can tell whether a close is still owed. The open and the delete put the file name
// into their commands through the same bounded copy.
constexpr std::size_t kMaxModuleFileName = cOCTVC1_MAIN_FILE_NAME_MAX_LENGTH - 2;  // 126
constexpr char kProgressCycle[] = "-\\|/";

}  // namespace

void SetModuleFileName(char (&field)[cOCTVC1_MAIN_FILE_NAME_MAX_LENGTH], const char* name) {
  std::memset(field, 0, sizeof field);
  // With the field zeroed first and at least two bytes left over, the name is always terminated; a
  // name of 130 characters loses its last 4.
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
  // The response is read only on success; after a failed open the destructor has nothing to close.
  handle_ = rc == cOCTVC1_RC_OK ? rsp.hFile : kZlqHandleNone;
  return rc;
}

std::uint32_t ModuleFile::Close() {
  auto cmd = octvc1::DefaultImage<tOCTVC1_MAIN_MSG_FILE_CLOSE_CMD>();
  cmd.hFile = handle_;
  tOCTVC1_MAIN_MSG_FILE_CLOSE_RSP rsp;
  const std::uint32_t rc = zlq_execute(ctx_, cmd, rsp);
  // A refused close keeps the handle, so CloseAndForget or the destructor can still try again.
  if (rc == cOCTVC1_RC_OK) handle_ = kZlqHandleNone;
  return rc;
}

std::uint32_t ModuleFile::CloseAndForget() {
  const std::uint32_t rc = Close();
  handle_ = kZlqHandleNone;
  return rc;
}

void TransferProgress::Tick() {
  if (!enabled_) return;
  std::printf("\t%s %c\r", verb_, kProgressCycle[next_]);
  // The text ends in a carriage return, not a newline, so line-buffered output would not show it
  // without the flush.
  std::fflush(stdout);
  // sizeof also counts the terminating zero, so the index runs 0 to 3 and wraps.
  next_ = (next_ + 1) % (sizeof kProgressCycle - 1);
}

}  // namespace zlqtc

extern "C" int zlqtc_delete_file_from_vocallo(tOCTVOCSAMPLES_APP_CTX* AppCtx, const char* remotefile) {
  if (AppCtx == nullptr || remotefile == nullptr) return -1;
  ZLQTC_INFO("Deleting %s from Vocallo\n", remotefile);
  auto cmd = octvc1::DefaultImage<tOCTVC1_MAIN_MSG_FILE_DELETE_CMD>();
  zlqtc::SetModuleFileName(cmd.szFileName, remotefile);
  tOCTVC1_MAIN_MSG_FILE_DELETE_RSP rsp;
  const std::uint32_t rc = zlq_execute(AppCtx, cmd, rsp);
  if (rc != cOCTVC1_RC_OK) {
    ZLQTC_ERROR("Error: mOCTVC1_MAIN_MSG_FILE_DELETE_CMD_DEF failed, rc = 0x%08x (%s)\n", rc,
                octvc1_rc2string(rc));
    return -1;
  }
  return 0;
}
