// SDP text to Annex C property groups and back.
#include "h248/codec/ber_sdp.h"

#include <cstring>
#include <string>

namespace mgkit::codec::ber {

namespace {

// SDP line letters in the order of their tags 0xB001 .. 0xB00F.
constexpr char kSdpLetters[] = "vosiuepcbzkatrm";
constexpr U8 kSdpTagHigh = 0xB0;

int letterTag(U8 c) {
  const char* p = c ? std::strchr(kSdpLetters, c) : nullptr;
  return p ? static_cast<int>(p - kSdpLetters) + 1 : 0;
}

// One SDP line on the wire: its letter and value, when the property is one.
struct Line {
  char letter;
  const U8* value;
  size_t len;
};

// Reads a PropertyParm as an SDP line; false when it is some other
// property (or, with r failed, malformed).
bool sdpLine(Reader& r, const Tlv& prop, Line* out) {
  if (prop.cls != kUniversal || prop.tag != kTagSequence || !prop.constructed) return false;
  size_t pos = prop.pos;
  Tlv name, values, value;
  if (!r.element(pos, prop.end(), &name) || !r.element(pos, prop.end(), &values) || pos != prop.end()) return false;
  const U8* n = r.bytes(name);
  if (name.cls != kContext || name.tag != 0 || name.constructed || name.len != 4 || n[0] || n[1] ||
      n[2] != kSdpTagHigh || n[3] < 1 || n[3] > 15)
    return false;
  if (values.cls != kContext || values.tag != 1 || !values.constructed) return false;
  size_t vpos = values.pos;
  if (!r.element(vpos, values.end(), &value) || vpos != values.end()) return false;
  if (value.cls != kUniversal || value.tag != kTagOctetString || value.constructed) return false;
  // Only a value that reads back as the same line is one: the line ends
  // where the value would, and text carries no NUL. White space around it
  // is the value's own ("s= " names no session).
  const U8* v = r.bytes(value);
  for (size_t i = 0; i < value.len; ++i)
    if (v[i] == '\n' || v[i] == '\r' || v[i] == 0) return false;
  *out = {kSdpLetters[n[3] - 1], v, value.len};
  return true;
}

// Walks every property of every group; each(line) for SDP ones. False when
// a property is not an SDP line, or the groups are not those the lines
// make again when written (each group but the first starts with a "v="
// line, and no other line is one).
template <class F>
bool eachLine(Reader& r, const Tlv& groups, F each) {
  Items gi(r, groups);
  Tlv group, prop;
  bool first = true;
  while (gi.next(&group)) {
    if (group.cls != kUniversal || group.tag != kTagSequence || !group.constructed) return false;
    Items pi(r, group);
    bool empty = true;
    while (pi.next(&prop)) {
      Line line;
      if (!sdpLine(r, prop, &line)) return false;
      const bool isVersion = line.letter == 'v';
      if (empty ? !first && !isVersion : isVersion) return false;
      empty = false;
      each(line);
    }
    if (empty) return false;
    first = false;
  }
  return r.ok();
}

bool readGroups(Reader& r, const Tlv& groups, MgMgcoPropGrpLst* out) {
  return readList(r, groups, &out->num, &out->grps, IfEmpty::Zero, [](Reader& rr, const Tlv& g, MgMgcoPropParmLst* l) {
    return expect(rr, g, kTagSequence, true) && readPropertyParms(rr, g, l);
  });
}

}  // namespace

bool readLocalRemote(Reader& r, const Tlv& t, MgMgcoLocalDesc* out) {
  Fields f(r, t);
  Tlv groups;
  if (!f.req(0, &groups) || !expectConstructed(r, groups) || !f.done()) return false;
  present(out->pres);
  size_t textLen = 0;
  const size_t endLen = std::strlen(kSdpLineEnd);
  if (!eachLine(r, groups, [&](const Line& l) { textLen += 2 + l.len + endLen; }))
    return r.ok() && readGroups(r, groups, &out->addParms);
  if (textLen > 0xFFFF) return r.failAt(t, "SDP too long");
  U8* text = static_cast<U8*>(r.arena().alloc(textLen + 1));
  if (!text) return r.noMemory(t.at);
  size_t at = 0;
  eachLine(r, groups, [&](const Line& l) {
    text[at++] = static_cast<U8>(l.letter);
    text[at++] = '=';
    if (l.len) std::memcpy(text + at, l.value, l.len);
    at += l.len;
    std::memcpy(text + at, kSdpLineEnd, endLen);
    at += endLen;
  });
  out->sdp.pres = PRSNT_NODEF;
  out->sdp.len = static_cast<U16>(textLen);
  out->sdp.val = text;
  return true;
}

namespace {

bool blank(U8 c) { return c == ' ' || c == '\t'; }
bool lineEnd(U8 c) { return c == '\n' || c == '\r'; }

void writeLine(Encoder& e, int tag, const U8* value, size_t len) {
  Scope prop(e.w, kSequenceId);
  const U8 name[4] = {0, 0, kSdpTagHigh, static_cast<U8>(tag)};
  e.w.octets(ctx(0), name, 4);
  Scope values(e.w, ctxCons(1));
  e.w.octets(kOctetStringId, value, len);
}

// Each line (ended by CR, LF or both, as text may carry it) that is not
// blank, without the indentation text may put before it, as one property;
// its value runs to the line end, white space included, as megaco reads it.
bool writeSdp(Encoder& e, const TknStrOSXL& sdp) {
  const U8* s = sdp.val;
  const size_t n = sdp.val ? sdp.len : 0;
  size_t group = 0;  // mark of the open group, 0 for none
  size_t i = 0;
  while (i < n) {
    size_t a = i;
    while (a < n && blank(s[a])) ++a;
    size_t b = a;
    while (b < n && !lineEnd(s[b])) ++b;
    i = b < n && s[b] == '\r' && b + 1 < n && s[b + 1] == '\n' ? b + 2 : b + 1;
    if (a == b) continue;
    const int tag = letterTag(s[a]);
    if (b - a < 2 || s[a + 1] != '=' || tag == 0) return e.refuse("SDP line without a property tag");
    if (s[a] == 'v' && group) {
      e.w.close(group);
      group = 0;
    }
    if (!group) group = e.w.open(kSequenceId);
    writeLine(e, tag, s + a + 2, b - a - 2);
  }
  if (group) e.w.close(group);
  return true;
}

}  // namespace

bool writeLocalRemote(Encoder& e, U8 id, const MgMgcoLocalDesc& d) {
  const bool hasSdp = d.sdp.pres;
  const bool hasGroups = d.addParms.num.pres;
  if (hasSdp && hasGroups) return e.refuse("local or remote with both SDP and property groups");
  Scope desc(e.w, id);
  Scope groups(e.w, ctxCons(0));
  if (hasSdp) return writeSdp(e, d.sdp);
  for (U32 i = 0; hasGroups && i < d.addParms.num.val; ++i) {
    if (!d.addParms.grps || !d.addParms.grps[i]) return e.refuse("property group missing");
    if (!writePropertyParms(e, kSequenceId, *d.addParms.grps[i])) return false;
  }
  return true;
}

}  // namespace mgkit::codec::ber
