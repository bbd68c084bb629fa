// Digit map bodies: "(0xxx|[2-9]xxxxxx|911|E|F.)" and the like, to the
// records' parsed form (MgMgcoDigMap) and the body without white space,
// line ends and ';' comments (dmIn).
#pragma once

#include <cstddef>

#include "codec/event_arena.h"
#include "mgkit/mgco.h"

namespace mgkit::codec {

// Alternatives of one map, positions of one alternative, and items inside
// one [...] range.
constexpr size_t kMaxDigitStrings = 512;
constexpr size_t kMaxDigitPositions = 128;
constexpr size_t kMaxRangeItems = 32;

enum class DigitMapFault { None, Syntax, TooLong, NoMemory };

// Fills out->dm and out->dmIn from the body; *where is the offset in body
// of the first fault.
DigitMapFault parseDigitMap(const U8* body, size_t len, EventArena& arena, MgMgcoDigMapVal* out, size_t* where);

}  // namespace mgkit::codec
