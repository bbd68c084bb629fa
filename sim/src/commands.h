// The module's side of every OCTVC1 command the system sends: one handler per
// command id, each working on the module's tables and filling its response.
#pragma once

#include <cstddef>
#include <cstdint>

#include "module.h"
#include "octvc1/octvc1_msg_hdr.h"

namespace dspsim {

struct CommandContext {
  Module& module;
  unsigned port;  // the port the command came in on
};

// Room for the largest response message.
inline constexpr size_t kMaxMsgLen = cOCTVC1_MAX_MSG_SIZE_DIRECT;

struct CommandResult {
  bool known = false;  // false: the module does not know the command id
  uint32_t rc = 0;     // the module's return code
  size_t rsp_len = 0;  // bytes of response message written (network order), header included
};

// Runs the command `msg` (network order, `len` bytes from its header on) and
// writes its response message into `rsp` (kMaxMsgLen bytes). The response's
// header is left for the caller to fill. On a nonzero rc rsp_len is the
// header's size.
CommandResult ExecuteCommand(CommandContext& ctx, uint32_t cmd_id, const uint8_t* msg, size_t len,
                             uint8_t* rsp);

}  // namespace dspsim
