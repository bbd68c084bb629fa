// Registry of the known OCTVC1 commands and events: default images and the
// in-place byte-order conversion, generated from the message lists.
#include "octvc1/octvc1_msg_def.h"

#include <algorithm>
#include <cstring>

#include "msg_images.h"
#include "msg_layouts.h"

namespace octvc1 {
namespace {

// Hides the array length that is part of each kSpans type, so that entries for different
// structures fit in one table. It owns nothing; the views built by SpansOf point at constants with
// static storage.
struct SpanView {
  const Span* spans;
  std::size_t count;
};

// Ties the layout check to the table: a structure whose spans are misaligned, overlapping or out
// of order stops the build as soon as an entry refers to it.
template <class T>
constexpr SpanView SpansOf() {
  static_assert(SpansAreWordAligned<T>(), "a byte array or 16-bit field is not word aligned");
  return SpanView{kSpans<T>.data(), kSpans<T>.size()};
}

// Copying through memcpy allows a message buffer of any alignment and avoids reading it through an
// unrelated pointer type.
std::uint32_t LoadWord(const unsigned char* p) {
  std::uint32_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

void StoreWord(unsigned char* p, std::uint32_t w) { std::memcpy(p, &w, sizeof w); }

// Swaps every word of the first min(struct_size, buf_size) bytes, except the
// bytes of the given spans (and of the header's ulUserInfo for messages).
void SwapStruct(unsigned char* p, std::size_t struct_size, std::size_t buf_size, SpanView view, bool is_msg) {
  // Rounds down to whole words, so a truncated buffer is converted as far as it goes: a 40-byte
  // structure in a 30-byte buffer gives 28, and the last two bytes stay as they are.
  const std::size_t limit = std::min(struct_size, buf_size) & ~std::size_t{3};
  std::size_t next = 0;  // first span that may still lie ahead
  for (std::size_t off = 0; off < limit; off += 4) {
    // The ulUserInfo word keeps its bytes in both directions. Events pass is_msg as false, so
    // their word at this offset is treated like the others.
    if (is_msg && off == kUserInfoSpan.offset) continue;
    while (next < view.count && view.spans[next].offset + view.spans[next].size <= off) ++next;
    // Because spans come in ascending order, next only moves forward. A span at offset 24 with
    // size 8 covers the words at 24 and 28; at 32 it has ended and is passed over.
    const Span* span = next < view.count && view.spans[next].offset <= off ? &view.spans[next] : nullptr;
    std::uint32_t w = LoadWord(p + off);
    if (span == nullptr) {
      w = __builtin_bswap32(w);
    } else if (span->kind == SpanKind::U16) {
      // Swaps the bytes within each half but keeps the halves in place: 0x11223344 becomes
      // 0x22114433, where a full swap would give 0x44332211.
      w = ((w & 0x00FF00FFu) << 8) | ((w & 0xFF00FF00u) >> 8);
    } else {
      continue;
    }
    StoreWord(p + off, w);
  }
}

// One row per command. The command and its response share an id but have their own sizes and
// spans, so the direction must be known before converting.
struct CmdEntry {
  tOCTVC1_MSG_INFO info;
  SpanView cmd_spans;
  SpanView rsp_spans;
  void (*set_defaults)(void*);
};

struct EvtEntry {
  tOCTVC1_EVT_INFO info;
  SpanView spans;
};

// Clears the whole structure, header included, then lets DefaultBody set what is not zero. The
// pointer must refer to at least sizeof(Cmd) writable bytes, which OctVc1MsgDefaultImage checks
// first.
template <class Cmd>
void SetDefaults(void* p) {
  auto& cmd = *static_cast<Cmd*>(p);
  std::memset(&cmd, 0, sizeof cmd);
  DefaultBody(cmd);
}

// The list name N is both the text name and the stem of the identifiers, so each listed command
// needs a matching _CID constant and _CMD and _RSP structures, or the table does not compile.
#define OCTVC1_CMD_ENTRY(N)                                                               \
  CmdEntry{{#N, cOCTVC1_##N##_CID, sizeof(tOCTVC1_##N##_CMD), sizeof(tOCTVC1_##N##_RSP)}, \
           SpansOf<tOCTVC1_##N##_CMD>(),                                                  \
           SpansOf<tOCTVC1_##N##_RSP>(),                                                  \
           &SetDefaults<tOCTVC1_##N##_CMD>},
#define OCTVC1_EVT_ENTRY(N) \
  EvtEntry{{#N, cOCTVC1_##N##_EID, sizeof(tOCTVC1_##N##_EVT)}, SpansOf<tOCTVC1_##N##_EVT>()},

constexpr CmdEntry kCmds[] = {OCTVC1_CMD_LIST(OCTVC1_CMD_ENTRY)};
constexpr EvtEntry kEvts[] = {OCTVC1_EVT_LIST(OCTVC1_EVT_ENTRY)};

#undef OCTVC1_CMD_ENTRY
#undef OCTVC1_EVT_ENTRY

// Masking drops the type bits, so the id word of a command and that of its response find the same
// row. The search is linear and returns the first match.
const CmdEntry* FindCmd(std::uint32_t id) {
  id &= cOCTVC1_MSG_ID_MASK;
  for (const CmdEntry& e : kCmds) {
    if (e.info.ulCmdId == id) return &e;
  }
  return nullptr;
}

// Event ids are compared whole, without the mask used for commands.
const EvtEntry* FindEvt(std::uint32_t id) {
  for (const EvtEntry& e : kEvts) {
    if (e.info.ulEventId == id) return &e;
  }
  return nullptr;
}

// Converts a message whose header (host order) is `hdr`.
int SwapMsg(unsigned char* p, std::uint32_t buf_size, const tOCTVC1_MSG_HEADER& hdr) {
  const CmdEntry* e = FindCmd(hdr.ul_Type_R_CmdId);
  const std::uint32_t type = hdr.ul_Type_R_CmdId >> cOCTVC1_MSG_TYPE_SHIFT;
  // A known id with a type other than command or response is handled like an unknown one. The
  // header is still converted before the error code is returned, so the buffer has changed and
  // must not be converted again as if untouched.
  if (e == nullptr || (type != cOCTVC1_MSG_TYPE_COMMAND && type != cOCTVC1_MSG_TYPE_RESPONSE)) {
    SwapStruct(p, sizeof hdr, buf_size, SpanView{nullptr, 0}, true);
    return cOCTVC1_MSG_DEF_RC_UNKNOWN_ID;
  }
  const bool rsp = type == cOCTVC1_MSG_TYPE_RESPONSE;
  SwapStruct(p, rsp ? e->info.ulRspSize : e->info.ulCmdSize, buf_size, rsp ? e->rsp_spans : e->cmd_spans,
             true);
  return 0;
}

}  // namespace
}  // namespace octvc1

using octvc1::kCmds;
using octvc1::kEvts;

extern "C" {

// The result points into the constant table: it stays valid for the life of the program and must
// not be freed. Type bits in the id are ignored.
const tOCTVC1_MSG_INFO* OctVc1MsgInfoFind(tOCT_UINT32 ulCmdId) {
  const auto* e = octvc1::FindCmd(ulCmdId);
  return e != nullptr ? &e->info : nullptr;
}

// Lets a caller list the commands by counting up from 0 until null comes back.
const tOCTVC1_MSG_INFO* OctVc1MsgInfoAt(tOCT_UINT32 ulIndex) {
  return ulIndex < std::size(kCmds) ? &kCmds[ulIndex].info : nullptr;
}

const tOCTVC1_EVT_INFO* OctVc1EvtInfoFind(tOCT_UINT32 ulEventId) {
  const auto* e = octvc1::FindEvt(ulEventId);
  return e != nullptr ? &e->info : nullptr;
}

const tOCTVC1_EVT_INFO* OctVc1EvtInfoAt(tOCT_UINT32 ulIndex) {
  return ulIndex < std::size(kEvts) ? &kEvts[ulIndex].info : nullptr;
}

int OctVc1MsgDefaultImage(tOCT_UINT32 ulCmdId, void* f_pCmd, tOCT_UINT32 f_ulCmdSize) {
  const auto* e = octvc1::FindCmd(ulCmdId);
  if (e == nullptr) return cOCTVC1_MSG_DEF_RC_UNKNOWN_ID;
  if (f_pCmd == nullptr || f_ulCmdSize < e->info.ulCmdSize) return cOCTVC1_MSG_DEF_RC_TOO_SMALL;
  // This must come before the header fields are set, because it zeroes the header as well. The
  // finished image is in host order, and bytes beyond ulCmdSize are not touched.
  e->set_defaults(f_pCmd);
  auto* hdr = static_cast<tOCTVC1_MSG_HEADER*>(f_pCmd);
  hdr->ulLength = e->info.ulCmdSize;
  hdr->ul_Type_R_CmdId = e->info.ulCmdId;
  return 0;
}

int OctVc1MsgHostToNet(void* f_pMsg, tOCT_UINT32 f_ulBufSize) {
  if (f_pMsg == nullptr || f_ulBufSize < sizeof(tOCTVC1_MSG_HEADER)) return cOCTVC1_MSG_DEF_RC_TOO_SMALL;
  tOCTVC1_MSG_HEADER hdr;
  // The id is read from a copy taken while the header is still in host order, since the conversion
  // overwrites the buffer in place.
  std::memcpy(&hdr, f_pMsg, sizeof hdr);
  return octvc1::SwapMsg(static_cast<unsigned char*>(f_pMsg), f_ulBufSize, hdr);
}

int OctVc1MsgNetToHost(void* f_pMsg, tOCT_UINT32 f_ulBufSize) {
  if (f_pMsg == nullptr || f_ulBufSize < sizeof(tOCTVC1_MSG_HEADER)) return cOCTVC1_MSG_DEF_RC_TOO_SMALL;
  tOCTVC1_MSG_HEADER hdr;
  std::memcpy(&hdr, f_pMsg, sizeof hdr);
  // Only the id word of the copy is put in host order, as SwapMsg reads no other field from it.
  // The message itself is converted there.
  hdr.ul_Type_R_CmdId = __builtin_bswap32(hdr.ul_Type_R_CmdId);
  return octvc1::SwapMsg(static_cast<unsigned char*>(f_pMsg), f_ulBufSize, hdr);
}

// Takes the id and direction from the caller instead of the header, so it serves both conversions,
// and a second identical call restores the bytes. Unlike the two functions above, it leaves the
// buffer unchanged for an unknown id.
int OctVc1MsgSwap(tOCT_UINT32 ulCmdId, tOCT_BOOL32 fResponse, void* f_pMsg, tOCT_UINT32 f_ulBufSize) {
  const auto* e = octvc1::FindCmd(ulCmdId);
  if (e == nullptr) return cOCTVC1_MSG_DEF_RC_UNKNOWN_ID;
  if (f_pMsg == nullptr || f_ulBufSize < sizeof(tOCTVC1_MSG_HEADER)) return cOCTVC1_MSG_DEF_RC_TOO_SMALL;
  octvc1::SwapStruct(static_cast<unsigned char*>(f_pMsg), fResponse ? e->info.ulRspSize : e->info.ulCmdSize,
                     f_ulBufSize, fResponse ? e->rsp_spans : e->cmd_spans, true);
  return 0;
}

// Expects the event id in host order, whichever way the buffer is being converted. For an unknown
// id the event header alone is swapped and the error code still returned.
static int SwapEvt(void* f_pEvt, tOCT_UINT32 f_ulBufSize, tOCT_UINT32 ulEventId) {
  const auto* e = octvc1::FindEvt(ulEventId);
  auto* p = static_cast<unsigned char*>(f_pEvt);
  if (e == nullptr) {
    octvc1::SwapStruct(p, sizeof(tOCTVC1_EVENT_HEADER), f_ulBufSize, octvc1::SpanView{nullptr, 0}, false);
    return cOCTVC1_MSG_DEF_RC_UNKNOWN_ID;
  }
  octvc1::SwapStruct(p, e->info.ulEvtSize, f_ulBufSize, e->spans, false);
  return 0;
}

int OctVc1EvtHostToNet(void* f_pEvt, tOCT_UINT32 f_ulBufSize) {
  if (f_pEvt == nullptr || f_ulBufSize < sizeof(tOCTVC1_EVENT_HEADER)) return cOCTVC1_MSG_DEF_RC_TOO_SMALL;
  tOCTVC1_EVENT_HEADER hdr;
  std::memcpy(&hdr, f_pEvt, sizeof hdr);
  return SwapEvt(f_pEvt, f_ulBufSize, hdr.ulEventId);
}

int OctVc1EvtNetToHost(void* f_pEvt, tOCT_UINT32 f_ulBufSize) {
  if (f_pEvt == nullptr || f_ulBufSize < sizeof(tOCTVC1_EVENT_HEADER)) return cOCTVC1_MSG_DEF_RC_TOO_SMALL;
  tOCTVC1_EVENT_HEADER hdr;
  std::memcpy(&hdr, f_pEvt, sizeof hdr);
  // The id arrives in network order, so it is swapped for the lookup; the buffer still holds the
  // original bytes at this point.
  return SwapEvt(f_pEvt, f_ulBufSize, __builtin_bswap32(hdr.ulEventId));
}

}  // extern "C"
