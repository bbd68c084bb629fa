// Feeds arbitrary received frames (0..1502 bytes, as the receiver reads
// them) to the frame decoder; whatever it accepts must lie inside the frame.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "zlq_wire/frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > octvc1::frame::kMaxFrameLen) size = octvc1::frame::kMaxFrameLen;
  // An exact-size copy, so that any read past the frame is caught.
  std::vector<uint8_t> frame(data, data + size);
  octvc1::frame::View v;
  octvc1::frame::Fault fault = octvc1::frame::Decode({frame.data(), frame.size()}, &v);
  if (fault != octvc1::frame::Fault::kNone) return 0;
  if (v.usable > size) std::abort();
  size_t end = 0;
  switch (v.kind) {
    case octvc1::frame::Kind::kControl:
      end = v.msg_offset + (v.reject ? octvc1::frame::kRejectLen : octvc1::frame::kMsgHeaderLen);
      break;
    case octvc1::frame::Kind::kEvent:
      end = v.event_offset + octvc1::frame::kEventHeaderLen;
      break;
    case octvc1::frame::Kind::kData:
      end = v.f_offset + octvc1::frame::kFHeaderLen;
      break;
  }
  if (end > v.usable) std::abort();
  return 0;
}
