// TerminationID octets and wildcard fields to the records' text and back.
#include "h248/codec/ber_termid.h"

#include <cstring>

#include "h248/codec/text_syntax.h"

namespace mgkit::codec::ber {

namespace {

// One octet holds a whole field: two flag bits, and a position counted from the lowest bit of the
// id's last octet. 0xD4 is 0x80 | 0x40 | 20, so ALL at bit 20 and all below it.
constexpr U8 kWildAll = 0x80;     // ALL, not CHOOSE
constexpr U8 kWildBelow = 0x40;   // this level and all below it
constexpr U8 kWildPosition = 0x3F;

// The eight-digit shortcut in parseName needs the first character in the word's lowest byte;
// elsewhere its digit loop does the work.
constexpr bool kLittleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

// The longest text: eight levels of eight digits and their slashes.
constexpr size_t kMaxText = kMaxTermIdOctets * 9;

// The eight binary digits of each octet value.
struct BitDigits {
  char digits[256][8];
  // Digits run from the top bit down, so the first digits of a row are the octet's highest bits,
  // which is what readTermId copies ahead of a wildcard. Row 0xA0 is "10100000".
  constexpr BitDigits() : digits() {
    for (int v = 0; v < 256; ++v)
      for (int b = 0; b < 8; ++b) digits[v][b] = (v >> (7 - b)) & 1 ? '1' : '0';
  }
};
constexpr BitDigits kBitDigits;

bool isRootId(const U8* id, size_t n) {
  if (n != kMaxTermIdOctets) return false;
  for (size_t i = 0; i < n; ++i)
    if (id[i] != 0xFF) return false;
  return true;
}

bool setType(MgMgcoTermId* out, U8 type) {
  present(out->type, type);
  return true;
}

// Whether text writes the name as a pathNAME, which starts with a letter
// or digit ("*" before one at most) and has 64 characters at most.
bool hasTextForm(const void* name, size_t len) {
  // Reads the first character before it looks at the length, so len must not be zero.
  const char first = *static_cast<const char*>(name);
  return len <= text::kMaxNameLength && first != '*' && first != '$';
}

}  // namespace

bool readTermId(Reader& r, const Tlv& t, MgMgcoTermId* out) {
  Fields f(r, t);
  Tlv wl, idt;
  if (!f.req(0, &wl) || !f.req(1, &idt) || !f.done()) return false;
  if (!readOctets(r, idt, 1, kMaxTermIdOctets)) return false;
  U8 wild[kMaxWildcardFields];
  size_t nwild = 0;
  if (!expectConstructed(r, wl)) return false;
  {
    Items items(r, wl);
    Tlv w;
    while (items.next(&w)) {
      if (!expectOctetString(r, w) || !readOctets(r, w, 1, 1)) return false;
      if (nwild == kMaxWildcardFields) return r.failAt(w, "too many wildcard fields");
      wild[nwild++] = r.bytes(w)[0];
    }
    // The loop also ends when the reader has failed, so its end alone does not mean the list was
    // read whole.
    if (!r.ok()) return false;
  }
  const U8* id = r.bytes(idt);
  const size_t n = idt.len;
  if (nwild == 0 && isRootId(id, n)) return setType(out, MGT_TERMID_ROOT);

  // The level loop below relies on these checks: positions lie inside the id and strictly fall,
  // and only the last field may cover lower levels. With three octets the positions are 0 to 23,
  // and 23 is the top bit of the first octet.
  for (size_t w = 0; w < nwild; ++w) {
    const size_t pos = wild[w] & kWildPosition;
    if (pos >= 8 * n) return r.failAt(wl, "wildcard past the id");
    if (w && pos >= (wild[w - 1] & kWildPosition)) return r.failAt(wl, "wildcard fields out of order");
    if ((wild[w] & kWildBelow) && w + 1 < nwild) return r.failAt(wl, "wildcard after one for all lower levels");
  }
  char text[kMaxText];
  size_t len = 0;
  size_t w = 0;
  for (size_t level = 0; level < n; ++level) {
    if (level) text[len++] = '/';
    const size_t low = 8 * (n - 1 - level);  // bit position of the level's last bit
    if (w < nwild && (wild[w] & kWildPosition) >= low) {
      const size_t pos = wild[w] & kWildPosition;
      // Stays between 0 and 7, as a field of an earlier level was already taken or refused there.
      // For a0 00 00 with ALL at bit 20, low is 16 and kept is 3: "101" is copied and '*' follows.
      // The bits from the wildcard down are dropped.
      const size_t kept = low + 7 - pos;  // bits above the wildcard
      std::memcpy(text + len, kBitDigits.digits[id[level]], kept);
      len += kept;
      text[len++] = wild[w] & kWildAll ? '*' : '$';
      // The text ends here, so the number of octets left is lost; parseName has to choose one when
      // the name is written.
      if (wild[w++] & kWildBelow) break;
      // Positions fall from field to field, so looking at the next one is enough.
      if (w < nwild && (wild[w] & kWildPosition) >= low) return r.failAt(wl, "two wildcards in one level");
      continue;
    }
    std::memcpy(text + len, kBitDigits.digits[id[level]], 8);
    len += 8;
  }
  if (len == 1 && text[0] == '*') return setType(out, MGT_TERMID_ALL);
  if (len == 1 && text[0] == '$') return setType(out, MGT_TERMID_CHOOSE);
  // Must follow the two tests above, since hasTextForm turns down a lone "*" or "$" as well.
  if (!hasTextForm(text, len)) return r.notCarried(t, "termination id with no text form");
  setType(out, MGT_TERMID_OTHER);
  present(out->name.pres);
  return setString(r, &out->name.loc, reinterpret_cast<const U8*>(text), len);
}

namespace {

// An id ready to be written. It starts as zeros, and octets past the last level of the name stay
// zero on the wire.
struct WireId {
  U8 id[kMaxTermIdOctets] = {};
  size_t octets = 0;
  U8 wild[kMaxWildcardFields] = {};
  size_t nwild = 0;
};

// Parses the text form above; false when the name has none.
bool parseName(const U8* s, size_t len, WireId* out) {
  struct Level {
    U8 bits, count;
    char wild;  // 0, '*' or '$'
  } levels[kMaxTermIdOctets];
  size_t k = 0, i = 0;
  for (;;) {
    if (k == kMaxTermIdOctets) return false;
    Level& l = levels[k++];
    l = {0, 0, 0};
    U64 eight = 0;
    // With fewer than eight characters left the word stays 0 and fails the test below, so nothing
    // past the end is read.
    if (len - i >= 8) std::memcpy(&eight, s + i, 8);
    if (kLittleEndian && (eight & 0xFEFEFEFEFEFEFEFEull) == 0x3030303030303030ull) {
      // Eight binary digits at once: each byte's low bit to its place, the
      // first digit the top bit (octets of a little-endian word).
      l.bits = static_cast<U8>(((eight & 0x0101010101010101ull) * 0x8040201008040201ull) >> 56);
      l.count = 8;
      i += 8;
    }
    // Takes levels the shortcut did not, filling from the top bit: "101" gives 0xA0 and a count of
    // 3.
    while (i < len && (s[i] == '0' || s[i] == '1') && l.count < 8)
      l.bits = static_cast<U8>(l.bits | (s[i++] - '0') << (7 - l.count++));
    // A level is eight digits, or at most seven and a wildcard. "101" alone fails here;
    // "10110011*" fails at the slash test below.
    if (i < len && (s[i] == '*' || s[i] == '$') && l.count < 8)
      l.wild = static_cast<char>(s[i++]);
    else if (l.count != 8)
      return false;
    if (i == len) break;
    if (s[i++] != '/' || i == len) return false;
  }
  const bool wildLast = levels[k - 1].wild != 0;
  out->octets = wildLast && k < kWildcardIdOctets ? kWildcardIdOctets : k;
  for (size_t j = 0; j < k; ++j) {
    out->id[j] = levels[j].bits;
    if (!levels[j].wild) continue;
    // The reverse of kept in readTermId. "101*" has three digits in the first of three octets: 8 *
    // 2 + 7 - 3 = 20, and the field becomes 0xD4.
    const size_t pos = 8 * (out->octets - 1 - j) + 7 - levels[j].count;
    U8 w = static_cast<U8>(pos);
    if (levels[j].wild == '*') w |= kWildAll;
    if (j == k - 1) w |= kWildBelow;
    out->wild[out->nwild++] = w;
  }
  return true;
}

// The wildcard list is written even when empty, because readTermId requires field 0. The inner
// block closes it before the id is written.
void writeWire(Encoder& e, U8 tag, const WireId& wire) {
  Scope term(e.w, tag);
  {
    Scope wild(e.w, ctxCons(0));
    for (size_t i = 0; i < wire.nwild; ++i) e.w.octets(kOctetStringId, &wire.wild[i], 1);
  }
  e.w.octets(ctx(1), wire.id, wire.octets);
}

}  // namespace

bool writeTermId(Encoder& e, U8 tag, const MgMgcoTermId& term) {
  WireId wire;
  if (!term.type.pres) return e.refuse("termination id missing");
  // The wire's fields are built from the name's text alone, so separate ones would be lost
  // silently.
  if (term.wildcard.num.pres) return e.refuse("termination id with wildcard fields of its own");
  switch (term.type.val) {
    case MGT_TERMID_ROOT:
      wire.octets = kMaxTermIdOctets;
      std::memset(wire.id, 0xFF, sizeof wire.id);
      break;
    case MGT_TERMID_ALL:
    case MGT_TERMID_CHOOSE:
      wire.octets = kWildcardIdOctets;
      // Bit 23 is the top of the first of three octets, so the wildcard covers the whole id: 0xD7
      // for ALL, 0x57 for CHOOSE. The id octets stay zero.
      wire.wild[0] = static_cast<U8>((term.type.val == MGT_TERMID_ALL ? kWildAll : 0) | kWildBelow |
                                     (8 * kWildcardIdOctets - 1));
      wire.nwild = 1;
      break;
    case MGT_TERMID_OTHER: {
      const TknStrOSXL& loc = term.name.loc;
      // An empty name has to be stopped here, before hasTextForm looks at its first character.
      if (!term.name.pres.pres || !loc.pres || !loc.val || loc.len == 0) return e.refuse("termination name missing");
      if (term.name.dom.pres) return e.refuse("termination name with a domain has no binary form");
      if (!parseName(loc.val, loc.len, &wire)) return e.refuse("termination name not in the binary id form");
      if (!hasTextForm(loc.val, loc.len)) return e.refuse("termination name with no text form");
      if (wire.nwild == 0 && isRootId(wire.id, wire.octets)) return e.refuse("termination name spells ROOT's id");
      break;
    }
    default:
      return e.refuse("unknown termination id type");
  }
  writeWire(e, tag, wire);
  return true;
}

bool readOneTermId(Reader& r, const Tlv& t, MgMgcoTermIdLst* out) {
  if (!(out->terms = r.arena().elements<MgMgcoTermId>(1))) return r.noMemory(t.at);
  present(out->num, static_cast<U16>(1));
  return readTermId(r, t, out->terms[0]);
}

bool writeOneTermId(Encoder& e, U8 id, const MgMgcoTermIdLst& list) {
  // The wire has room for a single id here, so a longer list is refused rather than cut short.
  if (!list.num.pres || list.num.val != 1 || !list.terms || !list.terms[0])
    return e.refuse("audit not of one termination");
  return writeTermId(e, id, *list.terms[0]);
}

bool readTermIdList(Reader& r, const Tlv& t, MgMgcoTermIdLst* out) {
  return readList(r, t, &out->num, &out->terms, IfEmpty::NotCarried, [](Reader& rr, const Tlv& x, MgMgcoTermId* term) {
    return expect(rr, x, kTagSequence, true) && readTermId(rr, x, term);
  });
}

bool writeTermIdList(Encoder& e, U8 tag, const MgMgcoTermIdLst& list) {
  Scope s(e.w, tag);
  for (U32 i = 0; list.num.pres && i < list.num.val; ++i) {
    if (!list.terms || !list.terms[i]) return e.refuse("termination id missing");
    if (!writeTermId(e, kSequenceId, *list.terms[i])) return false;
  }
  return true;
}

}  // namespace mgkit::codec::ber
