// BER element headers, SEQUENCE fields and primitive values, read within
// the bounds of the element that holds them.
#include "h248/codec/ber_reader.h"

#include "h248/codec/text_scanner.h"

namespace mgkit::codec::ber {

// Walks BER elements by offset and checks each header against the end of its container before the
// content is used. anyElement builds on header and turns the indefinite form into a plain length;
// the field and value readers then work on the resulting Tlv. Errors are sticky: fail keeps only
// the first one and returns false, so callers can pass the result straight up, and anyElement
// refuses to go on until takeFault clears the state.
bool Reader::fail(U16 code, size_t where, const char* text) {
  if (!failed_) {
    failed_ = true;
    text::fillError(err_, text::Failure{code, text, where});
    if (code == kSyntaxError) err_->partCode = part;
  }
  return false;
}

// Moves the error out and clears both it and the failed flag, after which reading can resume. It
// does not move any position; that is left to the caller.
CodecError Reader::takeFault(FaultIn in) {
  CodecError fault = std::move(*err_);
  fault.in = in;
  *err_ = CodecError{};
  failed_ = false;
  return fault;
}

// The identifier and length octets of the element at pos, within [pos,
// end); *content is where its content starts, *indefinite whether its
// length is the indefinite form (out->len then says nothing).
bool Reader::header(size_t pos, size_t end, Tlv* out, size_t* content, bool* indefinite) {
  const size_t at = pos;
  if (pos >= end) return fail(kSyntaxError, at, "element expected");
  size_t p = pos;
  const U8 id = data_[p++];
  out->at = static_cast<U32>(at);
  // The top two bits are the class, the next the constructed flag, the low five the tag: A3 is
  // class 0x80, constructed, tag 3.
  out->cls = id & 0xC0;
  out->constructed = (id & 0x20) != 0;
  out->tag = id & 0x1F;
  if (out->tag == 0x1F) {
    // High tag number: base-128 digits, the last without bit 8.
    U32 tag = 0;
    unsigned digits = 0;
    for (;;) {
      if (p >= end) return fail(kSyntaxError, at, "truncated tag");
      const U8 b = data_[p++];
      // The digit limit bounds the loop and the shifts into tag. A first digit of 80 is a leading
      // zero and is refused too.
      if (++digits > kMaxTagOctets || (digits == 1 && b == 0x80)) return fail(kSyntaxError, at, "tag number too long");
      tag = (tag << 7) | (b & 0x7F);
      if (!(b & 0x80)) break;
    }
    // Tags below 31 fit the one-octet form, so a tag has a single accepted encoding.
    if (tag < 0x1F) return fail(kSyntaxError, at, "tag number in the long form");
    out->tag = tag;
  }
  if (p >= end) return fail(kSyntaxError, at, "truncated length");
  const U8 first = data_[p++];
  size_t len = first;
  *indefinite = first == 0x80;
  // X.690 8.1.3.6: the indefinite form is for constructed elements only.
  if (*indefinite && !out->constructed) return fail(kSyntaxError, at, "indefinite length of a primitive");
  // The low seven bits count the length octets that follow: 82 01 00 means 256. Up to 7F the octet
  // is the length itself.
  if (first > 0x80) {
    const unsigned octets = first & 0x7F;
    if (octets > kMaxLengthOctets) return fail(kSyntaxError, at, "length too long");
    if (end - p < octets) return fail(kSyntaxError, at, "truncated length");
    len = 0;
    for (unsigned i = 0; i < octets; ++i) len = (len << 8) | data_[p++];
  }
  // Compared with the space left, not as p + len, so a huge length cannot wrap around.
  if (!*indefinite && len > end - p) return fail(kSyntaxError, at, "length past the end of its container");
  out->len = static_cast<U32>(len);
  *content = p;
  return true;
}

bool Reader::anyElement(size_t& pos, size_t end, Tlv* out) {
  if (failed_) return false;
  size_t content = 0;
  bool indefinite = false;
  if (!header(pos, end, out, &content, &indefinite)) return false;
  out->pos = static_cast<U32>(content);
  if (!indefinite) {
    pos = content + out->len;
    return true;
  }
  // X.690 8.1.3.6: the content runs to the end-of-contents octets (00 00)
  // that close it, past those of the indefinite elements inside it. Read
  // as if its length were given, so that the content excludes them.
  size_t p = content;
  // Counts the indefinite elements still open, this one included. A counter replaces recursion, so
  // deep nesting costs no stack.
  int open = 1;
  while (open > 0) {
    // Only tested where an element would start. Definite elements are skipped whole, so zeros in
    // their content are not taken for a close.
    if (end - p >= 2 && data_[p] == 0 && data_[p + 1] == 0) {
      p += 2;
      --open;
      continue;
    }
    if (p >= end) return fail(kSyntaxError, out->at, "indefinite length without its end-of-contents");
    Tlv inner;
    size_t innerContent = 0;
    bool innerIndefinite = false;
    if (!header(p, end, &inner, &innerContent, &innerIndefinite)) return false;
    // Universal tag 0 is reserved for the closing pair, so with any length but 00 it is an error.
    if (inner.cls == kUniversal && inner.tag == 0) return fail(kSyntaxError, p, "malformed end-of-contents");
    if (innerIndefinite && ++open > kMaxNesting) return fail(kOverBound, p, "nested too deep");
    // An indefinite element is entered so that its own close is found; a definite one is stepped
    // over, its length already checked by header.
    p = innerIndefinite ? innerContent : innerContent + inner.len;
  }
  // For 30 80 02 01 05 00 00 at offset 0, content is 2 and p ends at 7, so the length is 3 and the
  // next element starts at 7.
  out->len = static_cast<U32>(p - 2 - content);
  pos = p;
  return true;
}

bool Reader::inner(const Tlv& wrapper, Tlv* out) {
  if (!wrapper.constructed) return failAt(wrapper, "primitive where a choice was expected");
  size_t pos = wrapper.pos;
  if (!element(pos, wrapper.end(), out)) return false;
  // The wrapper must hold exactly one element; anything after it is an error.
  if (pos != wrapper.end()) return fail(kSyntaxError, pos, "more than one choice");
  return true;
}

// Reads the headers of the direct children only, and sets *n only when the whole list was walked.
bool Reader::count(const Tlv& list, size_t* n) {
  if (!list.constructed) return failAt(list, "primitive where a list was expected");
  size_t pos = list.pos;
  size_t items = 0;
  Tlv t;
  while (pos < list.end()) {
    if (!element(pos, list.end(), &t)) return false;
    if (++items > kMaxListItems) return fail(kOverBound, t.at, "list too long");
  }
  *n = items;
  return true;
}

void Nest::tooDeep(const Tlv& t) { r_.fail(kOverBound, t.at, "nested too deep"); }

void Fields::notSequence(const Tlv& seq) {
  r_.failAt(seq, "primitive where a sequence was expected");
  // Leaves an empty range, so no field is read from the primitive's content.
  end_ = pos_;
}

bool Fields::missing() {
  // An earlier failure explains why the field was not found, so it is kept and not covered by a
  // second one.
  if (!r_.ok()) return false;
  // Points at the element found in the field's place, or at the end of the sequence if none is
  // left.
  return r_.fail(kSyntaxError, have_ ? next_.at : end_, "mandatory field missing");
}

bool Fields::done() {
  if (!peek()) return r_.ok();
  // A context tag at or above asked_ is reported as a field not carried; a lower tag or another
  // class is an error in the sequence.
  if (next_.cls == kContext && next_.tag >= asked_) return r_.notCarried(next_, "field the records do not carry");
  return r_.failAt(next_, "unexpected field");
}

bool expect(Reader& r, const Tlv& t, U32 universalTag, bool constructed) {
  // The form counts as well as the tag: a constructed element does not pass where a primitive is
  // expected.
  if (t.cls != kUniversal || t.tag != universalTag || t.constructed != constructed)
    return r.failAt(t, "unexpected element");
  return true;
}

bool expectConstructed(Reader& r, const Tlv& t) {
  return t.constructed || r.failAt(t, "primitive where a constructed element was expected");
}

namespace {

// Whether every element inside t is a segment of the tag, itself in
// segments or not.
bool segmentsOf(Reader& r, const Tlv& t, U32 tag) {
  Items items(r, t);
  Tlv s;
  while (items.next(&s))
    if (s.cls != kUniversal || s.tag != tag || (s.constructed && !segmentsOf(r, s, tag))) return false;
  // The loop also ends when an element cannot be read, so the reader's state decides.
  return r.ok();
}

}  // namespace

bool constructedString(Reader& r, const Tlv& t, U32 segmentTag) {
  if (segmentsOf(r, t, segmentTag)) return r.notCarried(t, "string in segments (the constructed form)");
  // Segments of the right type are reported as not carried, anything else as an error. If the walk
  // itself failed, that first error stands.
  return r.ok() && r.failAt(t, "constructed where a primitive was expected");
}

namespace {

bool primitive(Reader& r, const Tlv& t) {
  return !t.constructed || r.failAt(t, "constructed where a primitive was expected");
}

}  // namespace

// A non-negative INTEGER (or ENUMERATED) of at most 32 bits.
bool readAnyUnsigned(Reader& r, const Tlv& t, U32* out) {
  if (!primitive(r, t)) return false;
  const U8* b = r.bytes(t);
  // Must precede the reads of b[0] below.
  if (t.len == 0) return r.failAt(t, "empty integer");
  // The first nine bits must not be all alike: 00 7F is refused, but 00 80 is the shortest form of
  // 128, as the 00 keeps it from being negative.
  if (t.len > 1 && ((b[0] == 0 && !(b[1] & 0x80)) || (b[0] == 0xFF && (b[1] & 0x80))))
    return r.failAt(t, "integer not in its shortest form");
  if (b[0] & 0x80) return r.failAt(t, "negative integer");
  // A fifth octet is allowed only as a leading zero, so 00 FF FF FF FF, the largest 32-bit value,
  // still passes.
  if (t.len > 5 || (t.len == 5 && b[0] != 0)) return r.failAt(t, "integer out of range");
  U32 v = 0;
  for (size_t i = 0; i < t.len; ++i) v = (v << 8) | b[i];
  *out = v;
  return true;
}

bool readBool(Reader& r, const Tlv& t, bool* out) {
  if (!primitive(r, t)) return false;
  if (t.len != 1) return r.failAt(t, "boolean not one octet");
  *out = r.bytes(t)[0] != 0;
  return true;
}

bool readNull(Reader& r, const Tlv& t) {
  if (!primitive(r, t)) return false;
  return t.len == 0 || r.failAt(t, "null with content");
}

bool readBits(Reader& r, const Tlv& t, unsigned maxBits, U32* out) {
  if (t.constructed) return constructedString(r, t, kTagBitString);
  const U8* b = r.bytes(t);
  // The first octet gives the number of unused bits at the end, 0 to 7, and must be 0 when no bits
  // follow.
  if (t.len == 0 || b[0] > 7 || (t.len == 1 && b[0] != 0)) return r.failAt(t, "malformed bit string");
  // With content 04 B0 this is 8 - 4 = 4 bits.
  const size_t bits = (t.len - 1) * 8 - b[0];
  U32 v = 0;
  for (size_t i = 0; i < bits; ++i) {
    if (!(b[1 + i / 8] & (0x80 >> (i % 8)))) continue;
    // Zero bits past maxBits are let through; only a set one is refused. maxBits may be at most
    // 32, or the shift below would leave U32.
    if (i >= maxBits) return r.failAt(t, "unknown bit set");
    // Bit 0 on the wire is the highest bit of its octet but becomes the lowest of v: the bits 1011
    // of B0 give 1 + 4 + 8 = 13.
    v |= 1u << i;
  }
  *out = v;
  return true;
}

}  // namespace mgkit::codec::ber
