// Byte-order conversion of received OCTVC1 messages and events: any bytes,
// any length; converting back must restore them exactly.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "octvc1/octvc1_msg_def.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  const std::vector<std::uint8_t> original(data, data + size);
  const auto len = static_cast<tOCT_UINT32>(size);

  std::vector<std::uint8_t> msg = original;
  OctVc1MsgNetToHost(msg.data(), len);
  OctVc1MsgHostToNet(msg.data(), len);
  if (msg != original) std::abort();

  std::vector<std::uint8_t> evt = original;
  OctVc1EvtNetToHost(evt.data(), len);
  OctVc1EvtHostToNet(evt.data(), len);
  if (evt != original) std::abort();
  return 0;
}
