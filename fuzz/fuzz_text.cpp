// Handle and MAC text parsers: no write past the target, and whatever they
// read formats back to text that reads to the same value.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "octvc1/octvc1_text.h"

namespace {

// Runs each input through the MAC check and then the handle check, aborting at the first mismatch.
// This byte fills the 8 bytes behind the 6-byte MAC, and the handle has a word of it behind, so an
// overrun shows as a changed guard.
constexpr std::uint8_t kGuard = 0xA5;

void check_mac(const char* text) {
  std::array<std::uint8_t, 6 + 8> buf;
  buf.fill(kGuard);
  OctVocSamplesStr2MacAddr(buf.data(), text);
  for (std::size_t i = 6; i < buf.size(); ++i) {
    if (buf[i] != kGuard) std::abort();
  }
  std::array<char, cOCTVC1_TEXT_MAC_SIZE> formatted;
  OctVocSamplesMacAddr2Str(formatted.data(), buf.data());
  // Starts from zeros where buf started from the guard value, so a nonzero byte that the second
  // parse leaves unwritten fails the comparison.
  std::array<std::uint8_t, 6> again{};
  OctVocSamplesStr2MacAddr(again.data(), formatted.data());
  if (std::memcmp(again.data(), buf.data(), again.size()) != 0) std::abort();
}

void check_handle(const char* text) {
  struct {
    tOCTVC1_HANDLE handle;
    std::uint32_t guard;
  } target = {{{1, 2, 3}}, 0xA5A5A5A5u};
  OctVocStr2Handle(&target.handle, text);
  if (target.guard != 0xA5A5A5A5u) std::abort();
  const auto& w = target.handle.aulHandle;
  // At most 27 bytes are used: three words of up to 8 hex digits, two dashes and the terminator.
  char formatted[40];
  std::snprintf(formatted, sizeof formatted, "%x-%x-%x", w[0], w[1], w[2]);
  tOCTVC1_HANDLE again = {{0, 0, 0}};
  OctVocStr2Handle(&again, formatted);
  if (std::memcmp(&again, &target.handle, sizeof again) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);  // adds the terminator
  check_mac(text.c_str());
  check_handle(text.c_str());
  return 0;
}
