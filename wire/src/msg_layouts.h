// Which parts of each OCTVC1 message body are not 32-bit numbers: byte arrays
// (left as they are) and 16-bit words. Everything else is a 32-bit word.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "octvc1/octvc1_msg_list.h"

namespace octvc1 {

enum class SpanKind : std::uint8_t { Bytes, U16 };

struct Span {
  std::uint32_t offset;
  std::uint32_t size;
  SpanKind kind;
};

#define OCTVC1_SPAN(T, member, kind) \
  Span { offsetof(T, member), sizeof(std::declval<T&>().member), kind }
#define OCTVC1_BYTES(T, member) OCTVC1_SPAN(T, member, SpanKind::Bytes)

// The message header's ulUserInfo travels in host order.
inline constexpr Span kUserInfoSpan{offsetof(tOCTVC1_MSG_HEADER, ulUserInfo), 4, SpanKind::Bytes};

// Structures without an entry below are all 32-bit words after the header.
template <class T>
inline constexpr std::array<Span, 0> kSpans{};

template <>
inline constexpr std::array<Span, 6> kSpans<tOCTVC1_MAIN_MSG_MODULE_GET_VERSION_RSP>{{
    OCTVC1_BYTES(tOCTVC1_MAIN_MSG_MODULE_GET_VERSION_RSP, szFirmwareVersion),
    OCTVC1_BYTES(tOCTVC1_MAIN_MSG_MODULE_GET_VERSION_RSP, szMainApiVersion),
    OCTVC1_BYTES(tOCTVC1_MAIN_MSG_MODULE_GET_VERSION_RSP, szCppApiVersion),
    OCTVC1_BYTES(tOCTVC1_MAIN_MSG_MODULE_GET_VERSION_RSP, szVspMpVocApiVersion),
    OCTVC1_BYTES(tOCTVC1_MAIN_MSG_MODULE_GET_VERSION_RSP, szVspMpVidApiVersion),
    OCTVC1_BYTES(tOCTVC1_MAIN_MSG_MODULE_GET_VERSION_RSP, szNetApiVersion),
}};

// The user info is opaque: discovery hands its bytes on as received.
template <>
inline constexpr std::array<Span, 5> kSpans<tOCTVC1_MAIN_MSG_OCT1010_INFO_RSP>{{
    OCTVC1_BYTES(tOCTVC1_MAIN_MSG_OCT1010_INFO_RSP, szOCT1010Version),
    OCTVC1_BYTES(tOCTVC1_MAIN_MSG_OCT1010_INFO_RSP, aOCT1010MacAddress),
    OCTVC1_BYTES(tOCTVC1_MAIN_MSG_OCT1010_INFO_RSP, szOCT1010IDVersion),
    OCTVC1_BYTES(tOCTVC1_MAIN_MSG_OCT1010_INFO_RSP, aMacAddress),
    OCTVC1_BYTES(tOCTVC1_MAIN_MSG_OCT1010_INFO_RSP, aulUserInfo),
}};

// Structures with one byte array.
#define OCTVC1_ONE_BYTE_ARRAY(T, member) \
  template <>                            \
  inline constexpr std::array<Span, 1> kSpans<T>{{OCTVC1_BYTES(T, member)}};
OCTVC1_ONE_BYTE_ARRAY(tOCTVC1_MAIN_MSG_LICENSING_INFO_CMD, ObjectGet.szFeatureName)
OCTVC1_ONE_BYTE_ARRAY(tOCTVC1_MAIN_MSG_LICENSING_INFO_RSP, ObjectGet.szFeatureName)
OCTVC1_ONE_BYTE_ARRAY(tOCTVC1_MAIN_MSG_FILE_OPEN_CMD, szFileName)
OCTVC1_ONE_BYTE_ARRAY(tOCTVC1_MAIN_MSG_FILE_READ_RSP, abyData)
OCTVC1_ONE_BYTE_ARRAY(tOCTVC1_MAIN_MSG_FILE_WRITE_CMD, abyData)
OCTVC1_ONE_BYTE_ARRAY(tOCTVC1_MAIN_MSG_FILE_DELETE_CMD, szFileName)
OCTVC1_ONE_BYTE_ARRAY(tOCTVC1_MAIN_MSG_FILE_DELETE_RSP, szFileName)
#undef OCTVC1_ONE_BYTE_ARRAY

// The message text of each of the log entries.
constexpr std::array<Span, cOCTVC1_MAIN_LOG_READ_MAX_ENTRY> LogEntryTextSpans() {
  std::array<Span, cOCTVC1_MAIN_LOG_READ_MAX_ENTRY> spans{};
  for (std::uint32_t i = 0; i < spans.size(); ++i) {
    spans[i] = Span{static_cast<std::uint32_t>(offsetof(tOCTVC1_MAIN_MSG_LOG_READ_ENTRY_RSP, aLogEntry) +
                                               i * sizeof(tOCTVC1_MAIN_LOG_ENTRY) +
                                               offsetof(tOCTVC1_MAIN_LOG_ENTRY, achLogMsg)),
                    cOCTVC1_MAIN_LOG_MSG_LENGTH, SpanKind::Bytes};
  }
  return spans;
}
template <>
inline constexpr auto kSpans<tOCTVC1_MAIN_MSG_LOG_READ_ENTRY_RSP> = LogEntryTextSpans();

template <>
inline constexpr std::array<Span, 2> kSpans<tOCTVC1_CPP_MSG_FORWARD_OPEN_CMD>{{
    OCTVC1_BYTES(tOCTVC1_CPP_MSG_FORWARD_OPEN_CMD, DestMacAddress),
    OCTVC1_BYTES(tOCTVC1_CPP_MSG_FORWARD_OPEN_CMD, SrcMacAddress),
}};

template <>
inline constexpr std::array<Span, 1> kSpans<tOCTVC1_NET_MSG_ETH_LINK_OPEN_RSP>{{
    OCTVC1_SPAN(tOCTVC1_NET_MSG_ETH_LINK_OPEN_RSP, InterfaceId, SpanKind::U16),
}};

template <>
inline constexpr std::array<Span, 2> kSpans<tOCTVC1_NET_MSG_RTP_SESSION_ACTIVATE_MEMBER_CMD>{{
    OCTVC1_BYTES(tOCTVC1_NET_MSG_RTP_SESSION_ACTIVATE_MEMBER_CMD, achLocalCname),
    OCTVC1_BYTES(tOCTVC1_NET_MSG_RTP_SESSION_ACTIVATE_MEMBER_CMD, achRemoteCname),
}};

#undef OCTVC1_BYTES
#undef OCTVC1_SPAN

// The swap walks whole words: every span must start and end on a word, lie
// inside its structure and come in ascending order.
template <class T>
constexpr bool SpansAreWordAligned() {
  std::uint32_t end = 0;
  for (const Span& s : kSpans<T>) {
    if (s.offset % 4 != 0 || s.size % 4 != 0 || s.offset < end || s.offset + s.size > sizeof(T)) return false;
    end = s.offset + s.size;
  }
  return sizeof(T) % 4 == 0;
}

}  // namespace octvc1
