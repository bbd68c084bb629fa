// Frames as a module builds them, for tests that play the module.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "zlq_wire/byte_order.h"
#include "octvc1/octvc1_msg_hdr.h"

namespace modulesim {

using Bytes = std::vector<uint8_t>;
using octvc1::LoadBe32;
using octvc1::StoreBe32;
using octvc1::StoreNative32;

inline constexpr size_t kMsg = 30;  // message offset in a direct control frame
inline const uint8_t kModuleMac[6] = {0x00, 0x20, 0x30, 0x40, 0x50, 0x01};

inline Bytes Command(uint32_t length, uint32_t cmd_id, uint32_t user_info = 0x12345678) {
  Bytes m(std::max<uint32_t>(length, 24), 0);
  StoreBe32(&m[0], length);
  StoreBe32(&m[8], cmd_id);
  StoreNative32(&m[20], user_info);
  return m;
}

// What the module answers to a command frame.
inline Bytes Response(const Bytes& cmd, uint32_t rc, uint32_t length,
                      uint32_t type = cOCTVC1_MSG_TYPE_RESPONSE) {
  Bytes f(kMsg + length, 0x77);
  std::memcpy(&f[0], &cmd[6], 6);
  std::memcpy(&f[6], &cmd[0], 6);  // from the MAC the command went to
  f[12] = 0x52;
  f[13] = 0x00;
  StoreBe32(&f[14], 4 + 12 + length);
  StoreBe32(&f[18], cOCTVC1_HOST_FIFO_ID);
  StoreBe32(&f[22], 0);
  StoreBe32(&f[26], 0);
  StoreBe32(&f[kMsg], length);
  StoreBe32(&f[kMsg + 4], LoadBe32(&cmd[kMsg + 4]));
  StoreBe32(&f[kMsg + 8], (type << 29) | (LoadBe32(&cmd[kMsg + 8]) & cOCTVC1_MSG_ID_MASK));
  StoreBe32(&f[kMsg + 12], LoadBe32(&cmd[kMsg + 12]));
  StoreBe32(&f[kMsg + 16], rc);
  std::memcpy(&f[kMsg + 20], &cmd[kMsg + 20], 4);  // the tag comes back as it went
  return f;
}

}  // namespace modulesim
