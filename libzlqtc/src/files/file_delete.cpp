// Deleting a module file.
#include "cmds/cmd_execute.h"
#include "files/file_transfer.h"
#include "files/module_file.h"

// Deletes one file on a module with a single FILE_DELETE command, the name copied into the
// command's fixed-size field. Null arguments return -1 silently; a command that fails is logged
// with its code and also returns -1.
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
