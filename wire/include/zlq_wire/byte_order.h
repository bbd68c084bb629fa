// Reads and writes of wire words at any alignment: big-endian for OCTVC1
// fields, native for the user-info word that the host keeps in its own order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace octvc1 {

inline uint32_t LoadBe32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

inline uint16_t LoadBe16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

inline void StoreBe32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

inline void StoreBe16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}

inline uint32_t LoadNative32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline void StoreNative32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, sizeof v); }

// Converts `count` consecutive 32-bit words from wire to host order (or
// back: the swap is its own inverse).
inline void LoadBe32Words(const uint8_t* p, uint32_t* out, size_t count) {
  for (size_t i = 0; i < count; ++i) out[i] = LoadBe32(p + 4 * i);
}

}  // namespace octvc1
