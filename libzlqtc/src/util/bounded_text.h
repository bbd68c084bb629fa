// Text fields of fixed size, as modules and configuration blocks carry them:
// such a field need not be terminated, so it is read only within its size and
// copied or printed only through these helpers.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace zlqtc {

// The text of a field: up to its first NUL, never beyond its size.
template <std::size_t N>
std::string_view FieldText(const char (&field)[N]) {
  const void* nul = std::memchr(field, '\0', N);
  return std::string_view(
      field, nul != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nul) - field) : N);
}

// A terminated copy of a field, for printing with "%s".
template <std::size_t N>
std::array<char, N + 1> Terminated(const char (&field)[N]) {
  std::array<char, N + 1> out{};
  const std::string_view text = FieldText(field);
  std::memcpy(out.data(), text.data(), text.size());
  return out;
}

// Copies text into dst, cut to fit and always terminated; the rest of dst is
// zeroed.
template <std::size_t M>
void CopyText(char (&dst)[M], std::string_view text) {
  static_assert(M > 0);
  const std::size_t n = text.size() < M - 1 ? text.size() : M - 1;
  std::memcpy(dst, text.data(), n);
  std::memset(dst + n, 0, M - n);
}

}  // namespace zlqtc
