// Text forms of handles, MAC, IP and UDP addresses and DTMF tone ids.
#include "octvc1/octvc1_text.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// Converts handles and MAC addresses from text, and addresses and tone ids to text. Both parsers
// use read_dashed_hex, which stores each field as soon as read_hex delivers it; malformed text
// therefore leaves earlier fields written and later ones unchanged, without an error. The
// formatters trust the caller's buffer to have the cOCTVC1_TEXT_ size for its kind. The function
// below returns -1 for anything but a hex digit, the terminating zero included, which is what ends
// the digit loop.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Unlike std::isspace, this does not depend on the locale and is well defined for negative char
// values.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

struct HexForm {
  std::size_t max_digits;  // 0: as many as fit in 32 bits
  bool prefix_allowed;     // "0x" / "0X" before the digits
};

// One field: blanks, optional prefix, at least one digit. Fails on no digit
// and on a value wider than 32 bits, which would otherwise wrap silently.
bool read_hex(const char*& p, const HexForm& form, std::uint32_t& out) {
  while (is_blank(*p)) ++p;
  // The prefix is skipped only if a digit follows it. In "0xg" the leading 0 is read as the value
  // and parsing stops at the x.
  if (form.prefix_allowed && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && hex_value(p[2]) >= 0) {
    p += 2;
  }
  std::uint32_t value = 0;
  std::size_t digits = 0;
  for (int d = hex_value(*p); d >= 0; d = hex_value(*p)) {
    // Leaves surplus digits unread. In the MAC text "abc-01" the first field takes "ab", then "c"
    // stands where the dash is expected and parsing ends.
    if (form.max_digits != 0 && digits == form.max_digits) break;
    // Tested before the shift, which would push out the top four bits. "100000000" fails at its
    // ninth digit, while leading zeros may make a number longer than eight digits.
    if (value > 0x0FFFFFFFu) return false;
    value = (value << 4) | static_cast<std::uint32_t>(d);
    ++digits;
    ++p;
  }
  if (digits == 0) return false;
  out = value;
  return true;
}

// Up to `fields` hexadecimal fields joined by "-"; store(i, value) for each
// field read, stopping at the first one that does not match.
template <typename Store>
void read_dashed_hex(const char* text, std::size_t fields, const HexForm& form, Store store) {
  const char* p = text;
  for (std::size_t i = 0; i < fields; ++i) {
    if (i > 0) {
      // The dash must follow the digits directly, whereas blanks after it are skipped by read_hex:
      // "1- 2" gives two fields, "1 -2" only one.
      if (*p != '-') return;
      ++p;
    }
    std::uint32_t value = 0;
    if (!read_hex(p, form, value)) return;
    store(i, value);
  }
}

unsigned octet(std::uint32_t word, unsigned shift) { return (word >> shift) & 0xFFu; }
unsigned group_hi(std::uint32_t word) { return word >> 16; }
unsigned group_lo(std::uint32_t word) { return word & 0xFFFFu; }

// The IPv6 text without brackets; word 3 holds the first 32 bits.
void format_ipv6(char* out, std::size_t size, const tOCT_UINT32 (&w)[4]) {
  // Groups keep their leading zeros and are never shortened to "::"; a word 3 of 0x20010db8 starts
  // the text with "2001:0db8".
  std::snprintf(out, size, "%04x:%04x:%04x:%04x:%04x:%04x:%04x:%04x", group_hi(w[3]), group_lo(w[3]),
                group_hi(w[2]), group_lo(w[2]), group_hi(w[1]), group_lo(w[1]), group_hi(w[0]),
                group_lo(w[0]));
}

void format_ipv4(char* out, std::size_t size, std::uint32_t w) {
  std::snprintf(out, size, "%u.%u.%u.%u", octet(w, 24), octet(w, 16), octet(w, 8), octet(w, 0));
}

constexpr std::array<const char*, 16> kDtmfNames = {
    "DTMF 0", "DTMF 1", "DTMF 2", "DTMF 3", "DTMF 4", "DTMF 5", "DTMF 6", "DTMF 7",
    "DTMF 8", "DTMF 9", "DTMF *", "DTMF #", "DTMF A", "DTMF B", "DTMF C", "DTMF D",
};

}  // namespace

void OctVocStr2Handle(tOCTVC1_HANDLE* f_pHandle, const tOCT_INT8_CHAR* f_pszHandle) {
  if (f_pHandle == nullptr || f_pszHandle == nullptr) return;
  // "12-0x34-5" stores 0x12, 0x34 and 0x5; text after the third field is ignored.
  read_dashed_hex(f_pszHandle, 3, HexForm{0, true},
                  [f_pHandle](std::size_t i, std::uint32_t v) { f_pHandle->aulHandle[i] = v; });
}

void OctVocSamplesMacAddr2Str(tOCT_INT8_CHAR* f_pszMacAddr, const tOCT_UINT8 f_abyMacAddr[6]) {
  if (f_pszMacAddr == nullptr || f_abyMacAddr == nullptr) return;
  const tOCT_UINT8* m = f_abyMacAddr;
  std::snprintf(f_pszMacAddr, cOCTVC1_TEXT_MAC_SIZE, "%02x-%02x-%02x-%02x-%02x-%02x", m[0], m[1], m[2], m[3],
                m[4], m[5]);
}

void OctVocSamplesStr2MacAddr(tOCT_UINT8 f_abyMacAddr[6], const tOCT_INT8_CHAR* f_pszMacAddr) {
  if (f_abyMacAddr == nullptr || f_pszMacAddr == nullptr) return;
  read_dashed_hex(f_pszMacAddr, 6, HexForm{2, false}, [f_abyMacAddr](std::size_t i, std::uint32_t v) {
    // The cast loses nothing, since two hex digits are at most 0xFF.
    f_abyMacAddr[i] = static_cast<tOCT_UINT8>(v);
  });
}

void OctVocSamplesIpAddr2Str(tOCT_INT8_CHAR* f_pszIpAddr, const tOCTDEV_IP_ADDRESS* f_pIpAddr) {
  if (f_pszIpAddr == nullptr) return;
  // Emptied first, so a null address or a version other than 4 and 6 yields an empty string.
  f_pszIpAddr[0] = '\0';
  if (f_pIpAddr == nullptr) return;
  if (f_pIpAddr->ulIpVersion == cOCTDEV_IP_VERSION_ENUM_4) {
    format_ipv4(f_pszIpAddr, cOCTVC1_TEXT_IPV4_SIZE, f_pIpAddr->aulIpAddress[0]);
  } else if (f_pIpAddr->ulIpVersion == cOCTDEV_IP_VERSION_ENUM_6) {
    format_ipv6(f_pszIpAddr, cOCTVC1_TEXT_IPV6_SIZE, f_pIpAddr->aulIpAddress);
  }
}

void OctVocSamplesUdpAddr2Str(tOCT_INT8_CHAR* f_pszUdpAddr, const tOCTDEV_UDP_ADDRESS* f_pUdpAddr) {
  if (f_pszUdpAddr == nullptr) return;
  f_pszUdpAddr[0] = '\0';
  if (f_pUdpAddr == nullptr) return;
  const tOCTDEV_IP_ADDRESS& addr = f_pUdpAddr->IpAddress;
  const unsigned port = f_pUdpAddr->ulUdpPort;
  // The address goes straight into the caller's buffer, the port after it.
  if (addr.ulIpVersion == cOCTDEV_IP_VERSION_ENUM_4) {
    format_ipv4(f_pszUdpAddr, cOCTVC1_TEXT_UDP_IPV4_SIZE, addr.aulIpAddress[0]);
    const std::size_t used = std::strlen(f_pszUdpAddr);
    std::snprintf(f_pszUdpAddr + used, cOCTVC1_TEXT_UDP_IPV4_SIZE - used, ":%u", port);
  } else if (addr.ulIpVersion == cOCTDEV_IP_VERSION_ENUM_6) {
    f_pszUdpAddr[0] = '[';
    // One byte less is available because the opening bracket is already written; the closing one
    // comes with the port, as in "[...]:5060".
    format_ipv6(f_pszUdpAddr + 1, cOCTVC1_TEXT_UDP_IPV6_SIZE - 1, addr.aulIpAddress);
    const std::size_t used = std::strlen(f_pszUdpAddr);
    std::snprintf(f_pszUdpAddr + used, cOCTVC1_TEXT_UDP_IPV6_SIZE - used, "]:%u", port);
  }
}

void OctVocSamplesDtmfToneId2Str(tOCT_INT8_CHAR* f_pszDtmfTone, tOCT_UINT32 f_ulDtmfToneId) {
  if (f_pszDtmfTone == nullptr) return;
  // Ids 0 to 9 are the digits, 10 is "*", 11 is "#" and 12 to 15 are A to D; 16 and above fall
  // outside the table and get the fallback text.
  const char* name = f_ulDtmfToneId < kDtmfNames.size() ? kDtmfNames[f_ulDtmfToneId] : "Unknown DTMF";
  std::snprintf(f_pszDtmfTone, cOCTVC1_TEXT_DTMF_SIZE, "%s", name);
}
