// Command lookup: every group's handlers in one table by command id.
#include <algorithm>

#include "command_entry.h"
#include "octvc1/octvc1_msg_hdr.h"

namespace dspsim {

namespace {

// Gathers the handlers of five command groups into one table sorted by command id, and runs a
// request by binary search in it. Unknown ids and failing handlers both end with a header-sized
// response; `known` tells them apart.
std::vector<CommandEntry> AllCommands() {
  std::vector<CommandEntry> all;
  for (auto group : {MainCommands, FileCommands, NetCommands, VocCommands, CppCommands}) {
    auto entries = group();
    all.insert(all.end(), entries.begin(), entries.end());
  }
  std::sort(all.begin(), all.end(),
            [](const CommandEntry& a, const CommandEntry& b) { return a.cmd_id < b.cmd_id; });
  return all;
}

const CommandEntry* Find(uint32_t cmd_id) {
  // Built once, on the first lookup, and constant afterwards, so the returned pointers stay valid.
  static const std::vector<CommandEntry> table = AllCommands();
  auto it = std::lower_bound(table.begin(), table.end(), cmd_id,
                             [](const CommandEntry& e, uint32_t id) { return e.cmd_id < id; });
  return it != table.end() && it->cmd_id == cmd_id ? &*it : nullptr;
}

}  // namespace

CommandResult ExecuteCommand(CommandContext& ctx, uint32_t cmd_id, const uint8_t* msg, size_t len,
                             uint8_t* rsp) {
  CommandResult result;
  // Bits outside the id mask are removed first, because the table holds plain ids.
  const CommandEntry* entry = Find(cmd_id & cOCTVC1_MSG_ID_MASK);
  if (entry == nullptr) {
    result.rc = cOCTVC1_GENERIC_RC_API_INVALID_CMD_ID;
    result.rsp_len = sizeof(tOCTVC1_MSG_HEADER);
    return result;
  }
  result.known = true;
  result.rc = entry->invoke(ctx, msg, len, rsp, &result.rsp_len);
  // Invoke leaves the length untouched when it fails, so it is set here.
  if (result.rc != 0) result.rsp_len = sizeof(tOCTVC1_MSG_HEADER);
  return result;
}

}  // namespace dspsim
