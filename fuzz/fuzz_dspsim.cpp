// Feeds the emulated modules a run of arbitrary frames, as a hostile segment
// would; whatever they send back must be a frame the host can read. Input:
// records of [target][length: 2 bytes][frame from its source MAC on], where
// target picks the destination (broadcast or one of the module ports).
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "zlq_wire/frame.h"
#include "control.h"
#include "dispatcher.h"
#include "dspsim/emulator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace frame = octvc1::frame;
  dspsim::State state;
  dspsim::MacAddress base{{0x02, 0x5A, 0x51, 0x4D, 0, 0}};
  for (unsigned m = 0; m < 2; ++m)
    state.modules.emplace_back(m, dspsim::ModuleMac(base, m, 0), dspsim::ModuleMac(base, m, 1));
  state.send = [](const uint8_t* out, size_t len) {
    frame::View v;
    if (len > frame::kMaxFrameLen || frame::Decode({out, len}, &v) != frame::Fault::kNone) std::abort();
    return true;
  };
  dspsim::RunControl(state, "fault 1 * delay 1");

  size_t pos = 0;
  while (pos + 3 <= size) {
    uint8_t target = data[pos] % 5;
    size_t len = static_cast<size_t>(data[pos + 1]) << 8 | data[pos + 2];
    pos += 3;
    len = std::min({len, size - pos, frame::kMaxFrameLen - 6});
    std::vector<uint8_t> f(6 + len);
    dspsim::MacAddress to = target == 0 ? dspsim::MacAddress{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}
                                        : dspsim::ModuleMac(base, (target - 1) / 2, (target - 1) % 2);
    std::memcpy(f.data(), to.data(), 6);
    std::memcpy(f.data() + 6, data + pos, len);
    pos += len;
    dspsim::HandleFrame(state, f.data(), f.size());
  }
  state.timers.RunDue(dspsim::TimerQueue::Clock::now() + std::chrono::seconds(1));
  return 0;
}
