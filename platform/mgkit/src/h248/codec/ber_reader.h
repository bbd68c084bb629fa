// Reading BER (X.690) from the wire with every tag and length checked before
// use: the header of each element, the fields of a SEQUENCE in tag order,
// the elements of a SEQUENCE OF, and the primitive values H.248.1 uses.
// Lengths are read in either form, definite or indefinite; a string in the
// constructed (segmented) form is not carried (501). The first fault stops
// the reading and is kept in the Reader with its offset from the start of
// the message.
#pragma once

#include <cstddef>

#include "h248/codec/event_arena.h"
#include "h248/codec/mgco_codec.h"
#include "mgkit/mgco.h"
#include "mgkit/mgco_values.h"

namespace mgkit::codec::ber {

// A whole message larger than this is refused unread (a TPKT frame carries
// at most 65535 bytes, header included).
constexpr size_t kMaxMessageBytes = 65535;
// Length octets after the 0x8n form: four cover any length we accept.
constexpr unsigned kMaxLengthOctets = 4;
// Tag numbers above 30 take further octets; none we know is that high, but
// a later version's field may be, and must be read to be refused cleanly.
constexpr unsigned kMaxTagOctets = 3;
// Constructed elements inside one another. The H.248.1 syntax is not
// recursive and stays well below this.
constexpr int kMaxNesting = 40;
// Elements in any one SEQUENCE OF.
constexpr size_t kMaxListItems = 1024;

// Error codes that a failed read reports (H.248.1 error codes, as the text
// codec gives them).
constexpr U16 kSyntaxError = 400;   // "Syntax error in message"
constexpr U16 kVersionError = 406;  // "Version not supported"
constexpr U16 kNotCarried = 501;    // "Not implemented": valid, but the records cannot carry it
constexpr U16 kOverBound = 510;     // "Insufficient resources": over a bound, or no memory

enum : U8 { kUniversal = 0x00, kContext = 0x80 };
enum : U32 { kTagBoolean = 1, kTagInteger = 2, kTagBitString = 3, kTagOctetString = 4, kTagNull = 5,
             kTagEnumerated = 10, kTagSequence = 16 };

// One element; offsets fit 32 bits as messages are bounded well below.
struct Tlv {
  U8 cls = 0;  // kUniversal, kContext, ...
  bool constructed = false;
  U32 tag = 0;
  U32 at = 0;   // offset of the identifier octet
  U32 pos = 0;  // offset of the content
  U32 len = 0;  // content octets
  size_t end() const { return size_t{pos} + len; }
};

class Reader {
 public:
  // Reads into msg, whose memory list holds the records, up to recordBytes
  // of them.
  Reader(const U8* data, MgMgcoMsg* msg, CodecError* err, size_t recordBytes = kMaxRecordBytes)
      : data_(data), msg_(msg), arena_(&msg->memCp, recordBytes), err_(err) {}

  bool ok() const { return !failed_; }
  // Records the first fault; always false, so that callers can return it.
  bool fail(U16 code, size_t where, const char* text);
  bool failAt(const Tlv& t, const char* text) { return fail(kSyntaxError, t.at, text); }
  bool notCarried(const Tlv& t, const char* text) { return fail(kNotCarried, t.at, text); }
  // The version of the message read; 2 while none is (an element read alone).
  U8 version() const { return msg_->ver.pres ? msg_->ver.val : 2; }
  // Refuses what only version 2 has in a version 1 message (version_rules.h).
  bool needVersion2(const Tlv& t, const char* what) { return version() >= 2 || notCarried(t, what); }
  // The arena gave nothing: the records' bound, or no memory (510 either way).
  bool noMemory(size_t where) {
    return fail(kOverBound, where, arena_.overBound() ? "message records over their bound" : "no memory for the message");
  }

  // Reads the element header at pos, within [pos, end); on success pos moves
  // past the element. Most elements have a tag below 31 and a short length.
  bool element(size_t& pos, size_t end, Tlv* out) {
    if (!failed_ && end - pos > 2) {
      const U8 id = data_[pos], first = data_[pos + 1];
      if ((id & 0x1F) != 0x1F && first <= end - pos - 2 && first < 0x80) {
        *out = Tlv{static_cast<U8>(id & 0xC0), (id & 0x20) != 0, static_cast<U32>(id & 0x1F), static_cast<U32>(pos),
                   static_cast<U32>(pos + 2), first};
        pos += 2 + first;
        return true;
      }
    }
    return anyElement(pos, end, out);
  }
  // The one element an explicit tag (a CHOICE inside a SEQUENCE) wraps.
  bool inner(const Tlv& wrapper, Tlv* out);
  // Counts the elements of a SEQUENCE OF (their headers only).
  bool count(const Tlv& list, size_t* n);

  const U8* bytes(const Tlv& t) const { return data_ + t.pos; }
  size_t offsetOf(const U8* p) const { return static_cast<size_t>(p - data_); }
  EventArena& arena() { return arena_; }
  MgMgcoMsg* message() { return msg_; }

  // The transaction a later fault lies in.
  void inTransaction(U32 id) {
    err_->hasTransId = true;
    err_->transId = id;
  }
  void outOfTransaction() { err_->hasTransId = false; }
  // The fault kept, said to lie in `in`; reading may go on after it.
  CodecError takeFault(FaultIn in);

  // Constructed elements open now; Nest keeps the count.
  int depth = 0;
  // The part of a request being read, as the code of its syntax fault (0:
  // none); InPart sets it.
  U16 part = 0;

 private:
  bool anyElement(size_t& pos, size_t end, Tlv* out);
  bool header(size_t pos, size_t end, Tlv* out, size_t* content, bool* indefinite);

  const U8* data_;
  MgMgcoMsg* msg_;
  EventArena arena_;
  CodecError* err_;
  bool failed_ = false;
};

// Reading a part of a request for as long as it lives: a fault met
// meanwhile is that part's.
class InPart {
 public:
  InPart(Reader& r, U16 code) : r_(r), outer_(r.part) { r.part = code; }
  ~InPart() { r_.part = outer_; }
  InPart(const InPart&) = delete;
  InPart& operator=(const InPart&) = delete;

 private:
  Reader& r_;
  U16 outer_;
};

// Counts one level of nesting for as long as it lives.
class Nest {
 public:
  Nest(Reader& r, const Tlv& t) : r_(r) {
    if (++r_.depth > kMaxNesting) tooDeep(t);
  }
  ~Nest() { --r_.depth; }
  Nest(const Nest&) = delete;
  Nest& operator=(const Nest&) = delete;

 private:
  void tooDeep(const Tlv& t);

  Reader& r_;
};

// The fields of a SEQUENCE, which come in the order of their context tags.
class Fields {
 public:
  Fields(Reader& r, const Tlv& seq) : r_(r), nest_(r, seq), pos_(seq.pos), end_(seq.end()) {
    if (!seq.constructed) notSequence(seq);
  }
  // The next field when it carries context tag n; false when it does not
  // (or a fault stopped the reading).
  bool opt(U32 n, Tlv* out) {
    if (n >= asked_) asked_ = n + 1;
    if (!peek() || next_.cls != kContext || next_.tag != n) return false;
    *out = next_;
    have_ = false;
    return true;
  }
  // The same, but a missing field is a fault.
  bool req(U32 n, Tlv* out) { return opt(n, out) || missing(); }
  // True when nothing is left. A field after those asked for is a later
  // version's addition the records cannot carry; anything else is a fault.
  bool done();

 private:
  void notSequence(const Tlv& seq);
  bool missing();
  bool peek() {
    if (!have_ && pos_ < end_ && r_.ok()) have_ = r_.element(pos_, end_, &next_);
    return have_;
  }

  Reader& r_;
  Nest nest_;
  size_t pos_, end_;
  Tlv next_;
  bool have_ = false;
  U32 asked_ = 0;
};

// The elements of a SEQUENCE OF, one at a time.
class Items {
 public:
  Items(Reader& r, const Tlv& list) : r_(r), nest_(r, list), pos_(list.pos), end_(list.end()) {}
  bool next(Tlv* out) { return pos_ < end_ && r_.ok() && r_.element(pos_, end_, out); }

 private:
  Reader& r_;
  Nest nest_;
  size_t pos_, end_;
};

// Checks the class, form and tag of an element that has no context tag of
// its own (the elements of a SEQUENCE OF, the message itself).
bool expect(Reader& r, const Tlv& t, U32 universalTag, bool constructed);
bool expectConstructed(Reader& r, const Tlv& t);
// A string in the constructed form, segments of its type's universal tag
// (X.690 8.6.4, 8.7.3), which the records do not carry (501); anything
// else constructed where a string was expected is a syntax fault. False
// either way.
bool constructedString(Reader& r, const Tlv& t, U32 segmentTag = kTagOctetString);
// An OCTET STRING with its universal tag (the values of a Value).
inline bool expectOctetString(Reader& r, const Tlv& t) {
  if (t.cls == kUniversal && t.tag == kTagOctetString && t.constructed) return constructedString(r, t);
  return expect(r, t, kTagOctetString, false);
}

// Primitive values. Integers must be minimal and within [0, max]; an
// enumeration above max is a later version's value (not carried). Most are
// one octet, read here; the rest out of line.
bool readAnyUnsigned(Reader& r, const Tlv& t, U32* out);
inline bool readUnsigned(Reader& r, const Tlv& t, U32* out) {
  if (t.constructed || t.len != 1 || (r.bytes(t)[0] & 0x80)) return readAnyUnsigned(r, t, out);
  *out = r.bytes(t)[0];
  return true;
}
inline bool readUint(Reader& r, const Tlv& t, U32 max, U32* out) {
  return readUnsigned(r, t, out) && (*out <= max || r.failAt(t, "integer out of range"));
}
inline bool readEnum(Reader& r, const Tlv& t, U32 max, U32* out) {
  return readUnsigned(r, t, out) && (*out <= max || r.notCarried(t, "enumerated value the records do not carry"));
}
bool readBool(Reader& r, const Tlv& t, bool* out);
bool readNull(Reader& r, const Tlv& t);
inline bool readOctets(Reader& r, const Tlv& t, size_t minLen, size_t maxLen) {
  if (!t.constructed && t.len >= minLen && t.len <= maxLen) return true;
  return t.constructed ? constructedString(r, t) : r.failAt(t, "string length out of range");
}
// A BIT STRING of at most maxBits named bits: bit i of the result is named
// bit i. A set bit past maxBits is a fault.
bool readBits(Reader& r, const Tlv& t, unsigned maxBits, U32* out);

inline void present(TknPres& p) { p.pres = PRSNT_NODEF; }
template <class T, class V>
void present(T& tkn, V val) {
  tkn.pres = PRSNT_NODEF;
  tkn.val = val;
}

// Into tokens (T a TknU8, TknU16 or TknU32; max no more than it holds).
template <class T>
bool readTkn(Reader& r, const Tlv& t, T* out, U32 max = static_cast<decltype(T::val)>(~0u)) {
  U32 v = 0;
  if (!readUint(r, t, max, &v)) return false;
  present(*out, static_cast<decltype(T::val)>(v));
  return true;
}
inline bool readEnumTkn(Reader& r, const Tlv& t, U32 max, TknU8* out) {
  U32 v = 0;
  if (!readEnum(r, t, max, &v)) return false;
  present(*out, static_cast<U8>(v));
  return true;
}
// A string token of its own bytes, from the arena.
inline bool setString(Reader& r, TknStrOSXL* out, const U8* bytes, size_t len) {
  if (len > 0xFFFF) return r.fail(kSyntaxError, 0, "string too long");
  out->val = r.arena().copy(bytes, len);
  if (!out->val) return r.noMemory(0);
  out->pres = PRSNT_NODEF;
  out->len = static_cast<U16>(len);
  return true;
}
inline bool readString(Reader& r, const Tlv& t, TknStrOSXL* out, size_t minLen = 0, size_t maxLen = 0xFFFF) {
  return readOctets(r, t, minLen, maxLen) && setString(r, out, r.bytes(t), t.len);
}

// What an empty SEQUENCE OF reads as: a present count of 0 (text has an
// empty form of it: Signals), nothing (text writes the construct without
// its braces: Modify=t1), or nothing the records carry (501: text has no
// empty form of it, nor another that means the same).
enum class IfEmpty { Zero, Absent, NotCarried };

// Reads every element of a SEQUENCE OF into a fresh array of records:
// readOne(reader, element, record) for each.
template <class T, class F>
bool readList(Reader& r, const Tlv& list, TknU16* num, T*** arr, IfEmpty ifEmpty, F readOne) {
  size_t n = 0;
  if (!r.count(list, &n)) return false;
  if (n == 0 && ifEmpty == IfEmpty::NotCarried) return r.notCarried(list, "empty list with no text form");
  if (n == 0 && ifEmpty == IfEmpty::Absent) return true;
  present(*num, static_cast<U16>(n));
  if (n == 0) return true;
  *arr = r.arena().elements<T>(n);
  if (!*arr) return r.noMemory(list.at);
  Items items(r, list);
  Tlv t;
  for (size_t i = 0; i < n; ++i)
    if (!items.next(&t) || !readOne(r, t, (*arr)[i])) return false;
  return true;
}

}  // namespace mgkit::codec::ber
