// CPP group: packet forwarders, through which the module sends its events
// to the host.
#include "command_entry.h"

namespace dspsim {

namespace {

// Opens and closes the forwarders kept in the module's table. Each one joins a source MAC, which
// must belong to the module, to a destination MAC, and gets a FIFO id derived from its handle.
constexpr uint32_t kForwardFifoBase = 0x00F00000u;

uint32_t ForwardOpen(CommandContext& ctx, const tOCTVC1_CPP_MSG_FORWARD_OPEN_CMD& cmd,
                     tOCTVC1_CPP_MSG_FORWARD_OPEN_RSP& rsp) {
  Module& m = ctx.module;
  if (m.PortOf(cmd.SrcMacAddress.abyMacAddress) < 0) return cOCTVC1_CPP_RC_FORWARD_OPEN_SOURCE_MAC_ADDRESS;
  Forwarder f;
  std::memcpy(f.dest.data(), cmd.DestMacAddress.abyMacAddress, 6);
  std::memcpy(f.src.data(), cmd.SrcMacAddress.abyMacAddress, 6);
  rsp.hForward = m.forwarders.Add(f);
  // A first handle word of 0x12 gives FIFO id 0x00F00012.
  rsp.ulFifoId = kForwardFifoBase | rsp.hForward.aulHandle[0];
  // The id depends on the handle, which exists only after Add, so it is stored in a second step.
  m.forwarders.Find(rsp.hForward)->fifo_id = rsp.ulFifoId;
  return 0;
}

uint32_t ForwardClose(CommandContext& ctx, const tOCTVC1_CPP_MSG_FORWARD_CLOSE_CMD& cmd,
                      tOCTVC1_CPP_MSG_FORWARD_CLOSE_RSP& rsp) {
  return CloseIn(ctx.module.forwarders, cmd.hForward, &rsp.hForward);
}

}  // namespace

std::vector<CommandEntry> CppCommands() {
  return {
      Bind<tOCTVC1_CPP_MSG_FORWARD_OPEN_CMD, ForwardOpen>(),
      Bind<tOCTVC1_CPP_MSG_FORWARD_CLOSE_CMD, ForwardClose>(),
  };
}

}  // namespace dspsim
