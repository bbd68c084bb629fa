// How a typed command handler is bound to its command id: the command is
// copied out of the frame and converted to host order, the handler fills the
// response in host order, and the response is converted back.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "commands.h"
#include "octvc1/octvc1_msg.hpp"
#include "octvc1/octvc1_rc.h"

namespace dspsim {

struct CommandEntry {
  uint32_t cmd_id;
  uint32_t (*invoke)(CommandContext& ctx, const uint8_t* msg, size_t len, uint8_t* rsp, size_t* rsp_len);
};

template <class Cmd>
using Handler = uint32_t (*)(CommandContext& ctx, const Cmd& cmd,
                             typename octvc1::MsgTraits<Cmd>::Response& rsp);

template <class Cmd, Handler<Cmd> F>
uint32_t Invoke(CommandContext& ctx, const uint8_t* msg, size_t len, uint8_t* rsp_out, size_t* rsp_len) {
  using Rsp = typename octvc1::MsgTraits<Cmd>::Response;
  static_assert(sizeof(Rsp) <= kMaxMsgLen, "response does not fit a frame");
  if (len < sizeof(Cmd)) return cOCTVC1_GENERIC_RC_API_INVALID_CMD_LENGTH;
  Cmd cmd;
  std::memcpy(&cmd, msg, sizeof cmd);
  octvc1::NetToHost(cmd);
  Rsp rsp{};
  uint32_t rc = F(ctx, cmd, rsp);
  if (rc != 0) return rc;
  octvc1::HostToNet(rsp);
  std::memcpy(rsp_out, &rsp, sizeof rsp);
  *rsp_len = sizeof rsp;
  return 0;
}

template <class Cmd, Handler<Cmd> F>
constexpr CommandEntry Bind() {
  return CommandEntry{octvc1::MsgTraits<Cmd>::kId, &Invoke<Cmd, F>};
}

// The handlers of each command group.
std::vector<CommandEntry> MainCommands();
std::vector<CommandEntry> FileCommands();
std::vector<CommandEntry> NetCommands();
std::vector<CommandEntry> VocCommands();
std::vector<CommandEntry> CppCommands();

}  // namespace dspsim

namespace dspsim {

// Fixed text fields: NUL-padded, not necessarily terminated.
inline void SetText(char* field, size_t size, const std::string& text) {
  std::memset(field, 0, size);
  std::memcpy(field, text.data(), std::min(size, text.size()));
}
inline std::string TextOf(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// The close of an object nothing depends on: it must exist; its handle is
// echoed in the response.
template <class T>
uint32_t CloseIn(ObjectTable<T>& table, const tOCTVC1_HANDLE& handle, tOCTVC1_HANDLE* echo) {
  if (!table.Remove(handle)) return cOCTVC1_GENERIC_RC_HANDLE_INVALID;
  *echo = handle;
  return 0;
}

}  // namespace dspsim
