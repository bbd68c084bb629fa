// What H.248 text allows in its words: the character classes of the ABNF and
// the checks of names, termination ids and values. The decoder reads with
// them and the encoder checks with them what it is about to write, so that
// both agree on what reads back.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace mgkit::codec::text {

// Longest NAME and pathNAME (ALPHA *63(...); "must not exceed 64 chars").
inline constexpr size_t kMaxNameLength = 64;

enum CharClass : uint16_t {
  kAlpha = 1,
  kDigit = 2,
  kSafe = 4,               // SafeChar
  kHex = 8,                // HEXDIG, either case
  kWsp = 16,               // SP, HTAB
  kEol = 32,               // CR, LF
  kQuoted = 64,            // may stand inside a quotedString: SafeChar, RestChar, WSP
  kNameChar = 128,         // ALPHA / DIGIT / "_", after the first of a NAME
  kPathChar = 256,         // after the first of a pathNAME: ALPHA / DIGIT / "_" / "/" / "*" / "$"
  kDomainChar = 512,       // of a pathDomainName: ALPHA / DIGIT / "-" / "*" / "."
  kDigitMapLetter = 1024,  // digitMapLetter: DIGIT, a-k, L, S, T, Z in either case
  kLwsp = 2048,            // starts LWSP: WSP, EOL, or the ";" of a comment
};

namespace detail {
constexpr std::array<uint16_t, 256> buildCharClasses() {
  std::array<uint16_t, 256> t{};
  for (int c = 'A'; c <= 'Z'; ++c) t[c] |= kAlpha | kSafe | kQuoted | kNameChar | kPathChar | kDomainChar;
  for (int c = 'a'; c <= 'z'; ++c) t[c] |= kAlpha | kSafe | kQuoted | kNameChar | kPathChar | kDomainChar;
  for (int c = '0'; c <= '9'; ++c)
    t[c] |= kDigit | kSafe | kQuoted | kHex | kNameChar | kPathChar | kDomainChar | kDigitMapLetter;
  t['_'] |= kNameChar | kPathChar;
  for (char c : std::string_view("/*$")) t[static_cast<uint8_t>(c)] |= kPathChar;
  for (char c : std::string_view("-*.")) t[static_cast<uint8_t>(c)] |= kDomainChar;
  for (char c : std::string_view("abcdefghijkABCDEFGHIJKLlSsTtZz"))
    t[static_cast<uint8_t>(c)] |= kDigitMapLetter;
  for (int c = 'A'; c <= 'F'; ++c) t[c] |= kHex;
  for (int c = 'a'; c <= 'f'; ++c) t[c] |= kHex;
  for (char c : std::string_view("+-&!_/'?@^`~*$\\()%|.")) t[static_cast<uint8_t>(c)] |= kSafe | kQuoted;
  for (char c : std::string_view(";[]{}:,#<>=")) t[static_cast<uint8_t>(c)] |= kQuoted;  // RestChar
  t[' '] |= kWsp | kQuoted | kLwsp;
  t['\t'] |= kWsp | kQuoted | kLwsp;
  t['\r'] |= kEol | kLwsp;
  t['\n'] |= kEol | kLwsp;
  t[';'] |= kLwsp;
  return t;
}
}  // namespace detail

inline constexpr std::array<uint16_t, 256> kCharClass = detail::buildCharClasses();

inline bool is(uint8_t c, uint16_t cls) { return (kCharClass[c] & cls) != 0; }
// Whether every byte of s is of the class (one CharClass bit); without a
// branch a byte, which costs more than the bytes themselves.
inline bool allOf(std::string_view s, uint16_t cls) {
  uint16_t common = 0xFFFF;
  for (char c : s) common &= kCharClass[static_cast<uint8_t>(c)];
  return (common & cls) != 0;
}
inline char lowerChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c; }
bool equalsIgnoringCase(std::string_view a, std::string_view b);
bool hasUpperCase(std::string_view s);

// Where c first stands in s, or npos: a plain loop, for the short words of a
// message, where a library search costs more than it saves.
inline size_t findChar(std::string_view s, char c) {
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i] == c) return i;
  return std::string_view::npos;
}

// NAME: ALPHA *63(ALPHA / DIGIT / "_").
bool isName(std::string_view s);
// extensionParameter after its "X-" or "X+": 1*6(ALPHA / DIGIT).
bool isExtensionName(std::string_view s);
// A TerminationID other than ROOT, "*" and "$": pathNAME, which may also
// start with a digit as controllers write it ("A=123"), with its optional
// "@" pathDomainName; 64 characters at most.
bool isPathName(std::string_view s);
// The part of a pathNAME before its "@", and the part after it.
bool isPathLocal(std::string_view s);
bool isPathDomain(std::string_view s);
// domainName between its angle brackets.
bool isDomainName(std::string_view s);
// 1*(SafeChar)
bool isSafeRun(std::string_view s);
// What a quotedString may hold between its quotes.
bool isQuotable(std::string_view s);

// digitMapLetter = DIGIT / %x41-4B / %x61-6B / "L" / "S" / "T" / "Z" (in either case): T,
// the start timer, is a later H.248.1 letter that controllers write in either version (RFC
// 3525 lacks it). A timer's "T:" before the digit map is told apart by its colon.
inline bool isDigitMapLetter(int c) {
  return c >= 0 && c < 256 && is(static_cast<uint8_t>(c), kDigitMapLetter);
}
// A digit map as a DigitMap descriptor's body, without white space.
bool isDigitMapBody(std::string_view s);

// What a bare VALUE reads as (the types of MgMgcoValue that a decoder
// gives): a number or boolean only in the form the encoders write it
// (decimal or 0x and hex digits without leading zeros, "-" before a
// negative one, on or off), so that it writes back as written; anything
// else, such as a dialled number with its leading zero, is a Word. Case is
// not looked at: text is case-blind.
struct BareValue {
  enum Kind { Uint, Hex, Sint, Bool, Word } kind = Word;
  uint32_t u = 0;  // Uint, Hex, Bool
  int32_t s = 0;   // Sint
};
BareValue classifyBare(std::string_view s);

// Decimal digits only, within max; false for an empty or longer run.
bool parseDecimal(std::string_view s, size_t maxDigits, uint32_t max, uint32_t* out);

}  // namespace mgkit::codec::text
