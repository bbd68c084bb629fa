// MId and ServiceChangeAddress alternatives, the canonical mid text, and
// MgMgcoMid, through one neutral form of an address.
#include "h248/codec/ber_mid.h"

#include <arpa/inet.h>

#include <cstring>
#include <string>

#include "h248/codec/ber_values.h"
#include "h248/codec/text_syntax.h"
#include "mgkit/mgco_values.h"

namespace mgkit::codec::ber {

namespace {

// Converts an address between three outer forms, BER elements, canonical text and MgMgcoMid, with
// Address as the hub. Reading goes through readAddress and then formatText or toMid; writing goes
// through parseText or fromMid and then writeAddress. One tag offset lets the same reader and
// writer serve both MId and ServiceChangeAddress. Address borrows its name, so the bytes behind it
// must live until the second step ends. The two text functions also keep a one-entry cache per
// thread and direction, which skips the conversion when the same address comes again.
enum class Kind { Ip4, Ip6, Domain, Device, Mtp, Port };

struct Address {
  Kind kind = Kind::Device;
  U8 ip[16] = {};
  // Borrowed, never owned: it points into the reader's input, the mid text, or a buffer the caller
  // of parseText or fromMid holds.
  const U8* name = nullptr;  // domain or device name; MTP octets
  size_t len = 0;
  // Tells an absent port from port 0. Kind::Port leaves it false, since there the port is the
  // address itself.
  bool hasPort = false;
  U16 port = 0;
};

// ServiceChangeAddress puts portNumber first; the MId alternatives follow.
constexpr U32 kMidOffset = 1;

// Names as text has them: a domain name, or a device's pathNAME.
bool validName(const U8* s, size_t n, bool device) {
  const std::string_view name(reinterpret_cast<const char*>(s), n);
  return device ? text::isPathName(name) : text::isDomainName(name);
}

bool readPort(Reader& r, Fields& f, Address* a) {
  Tlv p;
  // opt gives false both for an absent field and for a failed read; r.ok() tells them apart, so a
  // missing port is a success with hasPort still false.
  if (!f.opt(1, &p)) return r.ok();
  U32 v = 0;
  if (!readUint(r, p, 0xFFFF, &v)) return false;
  a->hasPort = true;
  a->port = static_cast<U16>(v);
  return true;
}

// One alternative of MId (offset 0) or ServiceChangeAddress (offset 1).
bool readAddress(Reader& r, const Tlv& t, U32 offset, Address* a) {
  if (t.cls != kContext) return r.failAt(t, "unexpected address");
  // Tag 0 means a lone port only when the offset is 1; in an MId the same tag is the IPv4
  // alternative.
  if (offset && t.tag == 0) {
    U32 v = 0;
    if (!readUint(r, t, 0xFFFF, &v)) return false;
    a->kind = Kind::Port;
    a->port = static_cast<U16>(v);
    return true;
  }
  // Five alternatives follow the offset. With offset 1, tags 1 to 5 pass and tag 3 becomes case 2,
  // a domain name.
  if (t.tag < offset || t.tag > offset + 4) return r.notCarried(t, "address the records do not carry");
  switch (t.tag - offset) {
    case 0:
    case 1: {
      // The tag alone fixes the address length, and readOctets then demands exactly n octets,
      // which keeps the copy within the 16 of a->ip.
      const size_t n = t.tag == offset ? 4 : 16;
      a->kind = n == 4 ? Kind::Ip4 : Kind::Ip6;
      Fields f(r, t);
      Tlv addr;
      if (!f.req(0, &addr) || !readOctets(r, addr, n, n)) return false;
      std::memcpy(a->ip, r.bytes(addr), n);
      // The port comes after the address in the sequence, and done() then refuses whatever is left
      // over.
      return readPort(r, f, a) && f.done();
    }
    case 2: {
      a->kind = Kind::Domain;
      Fields f(r, t);
      Tlv name;
      if (!f.req(0, &name) || !readOctets(r, name, 1, kMaxPathName)) return false;
      if (!validName(r.bytes(name), name.len, false)) return r.failAt(name, "bad domain name");
      a->name = r.bytes(name);
      a->len = name.len;
      return readPort(r, f, a) && f.done();
    }
    case 3:
      a->kind = Kind::Device;
      if (!readOctets(r, t, 1, kMaxPathName)) return false;
      if (!validName(r.bytes(t), t.len, true)) return r.failAt(t, "bad device name");
      a->name = r.bytes(t);
      a->len = t.len;
      return true;
    // Only offset + 4 gets here, because the range check above has turned away the higher tags.
    default:
      a->kind = Kind::Mtp;
      if (!readOctets(r, t, kMinMtpOctets, kMaxMtpOctets)) return false;
      a->name = r.bytes(t);
      a->len = t.len;
      return true;
  }
}

// Expects an Address already checked by parseText, fromMid or readAddress; it validates nothing
// itself.
void writeAddress(Encoder& e, U32 offset, const Address& a) {
  // The IP and domain forms are sequences: the address under tag 0, then the port under tag 1 if
  // there is one. Both are written while s is in scope, so they land inside the sequence. These
  // inner tags do not move with the offset.
  auto withPort = [&](U32 tag, auto body) {
    Scope s(e.w, ctxCons(tag + offset));
    body();
    if (a.hasPort) e.w.uint(ctx(1), a.port);
  };
  switch (a.kind) {
    case Kind::Port:
      // The tag takes no offset, so this is right only for a ServiceChangeAddress; writeMid
      // refuses the kind before it gets here.
      e.w.uint(ctx(0), a.port);
      return;
    case Kind::Ip4:
      return withPort(0, [&] { e.w.octets(ctx(0), a.ip, 4); });
    case Kind::Ip6:
      return withPort(1, [&] { e.w.octets(ctx(0), a.ip, 16); });
    case Kind::Domain:
      return withPort(2, [&] { e.w.octets(ctx(0), a.name, a.len); });
    // Device and MTP addresses are plain octet strings with no room for a port, so hasPort is not
    // looked at.
    case Kind::Device:
      return e.w.octets(ctx(3 + offset), a.name, a.len);
    case Kind::Mtp:
      return e.w.octets(ctx(4 + offset), a.name, a.len);
  }
}

// ---- the canonical text ----

// The longest text: an IPv6 address in brackets with a port.
constexpr size_t kMaxMidText = INET6_ADDRSTRLEN + 8;

// Returns the length and adds no terminator. out must hold kMaxMidText + kMaxPathName bytes, which
// covers a 64-octet domain name with its brackets and port.
size_t formatText(const Address& a, char* out) {
  static const char kHex[] = "0123456789ABCDEF";
  size_t n = 0;
  switch (a.kind) {
    case Kind::Ip4:
      out[n++] = '[';
      for (int i = 0; i < 4; ++i) {
        if (i) out[n++] = '.';
        n += decimalText(a.ip[i], out + n);
      }
      out[n++] = ']';
      break;
    case Kind::Ip6:
      out[n++] = '[';
      // inet_ntop ends its text with a NUL; strlen finds it and the closing bracket overwrites it.
      inet_ntop(AF_INET6, a.ip, out + n, INET6_ADDRSTRLEN);
      n += std::strlen(out + n);
      out[n++] = ']';
      break;
    case Kind::Domain:
      out[n++] = '<';
      std::memcpy(out + n, a.name, a.len);
      n += a.len;
      out[n++] = '>';
      break;
    // Two upper-case digits per octet: 12 AB becomes MTP{12AB}. It returns early because this form
    // has no port.
    case Kind::Mtp:
      std::memcpy(out, "MTP{", 4);
      n = 4;
      for (size_t i = 0; i < a.len; ++i) {
        out[n++] = kHex[a.name[i] >> 4];
        out[n++] = kHex[a.name[i] & 15];
      }
      out[n++] = '}';
      return n;
    // A device name is its own text, without brackets. Kind::Port does not arrive here, since the
    // caller reads with offset 0.
    default:
      std::memcpy(out, a.name, a.len);
      return a.len;
  }
  if (a.hasPort) {
    out[n++] = ':';
    n += decimalText(a.port, out + n);
  }
  return n;
}

// Dotted decimal, each part 0 to 255 without leading zeros.
bool parseIp4(const U8* s, size_t n, U8* ip) {
  // i runs over the whole text, and each part must begin just where the one before it stopped.
  size_t i = 0;
  for (int part = 0; part < 4; ++part) {
    if (part && (i == n || s[i++] != '.')) return false;
    const size_t start = i;
    U32 v = 0;
    while (i < n && s[i] >= '0' && s[i] <= '9' && i - start < 3) v = v * 10 + (s[i++] - '0');
    // A part has one to three digits, so v stays below 1000 before the range check. 256 and 01
    // fail, 0 passes. A fourth digit is left unread and fails the next dot check or the final
    // length check.
    if (i == start || v > 255 || (i - start > 1 && s[start] == '0')) return false;
    ip[part] = static_cast<U8>(v);
  }
  return i == n;
}

// Takes what follows the closing bracket: nothing at all, or a colon and digits.
bool parsePort(const U8* s, size_t n, Address* a) {
  if (n == 0) return true;
  // One to five digits after the colon, so v is at most 99999 and cannot overflow before it is
  // compared with 65535.
  if (s[0] != ':' || n < 2 || n > 6) return false;
  U32 v = 0;
  for (size_t i = 1; i < n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
  }
  if (v > 0xFFFF) return false;
  a->hasPort = true;
  a->port = static_cast<U16>(v);
  return true;
}

// Takes both cases, though formatText writes upper case only; -1 marks any other character.
int hexDigit(U8 c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// mtp receives the octets of an MTP address.
bool parseText(const U8* s, size_t n, Address* a, U8* mtp) {
  // Must come first, as the tests below read s[0].
  if (n == 0) return false;
  if (s[0] == '[') {
    const U8* close = static_cast<const U8*>(std::memchr(s, ']', n));
    // host has one byte more than this limit, which leaves room for the NUL that inet_pton needs.
    if (!close || close - s - 1 > INET6_ADDRSTRLEN) return false;
    const size_t hn = static_cast<size_t>(close - s - 1);
    // A colon between the brackets selects IPv6; the port's colon stands after the bracket and is
    // not searched.
    if (!std::memchr(s + 1, ':', hn)) {
      a->kind = Kind::Ip4;
      if (!parseIp4(s + 1, hn, a->ip)) return false;
    } else {
      char host[INET6_ADDRSTRLEN + 1];
      std::memcpy(host, s + 1, hn);
      host[hn] = 0;
      a->kind = Kind::Ip6;
      if (inet_pton(AF_INET6, host, a->ip) != 1) return false;
    }
    return parsePort(close + 1, n - hn - 2, a);
  }
  if (s[0] == '<') {
    const U8* close = static_cast<const U8*>(std::memchr(s, '>', n));
    if (!close) return false;
    a->kind = Kind::Domain;
    a->name = s + 1;
    a->len = static_cast<size_t>(close - s - 1);
    return validName(a->name, a->len, false) && parsePort(close + 1, n - a->len - 2, a);
  }
  // A text that lacks the prefix or the closing brace falls through and is tried as a device name.
  if (n > 5 && std::memcmp(s, "MTP{", 4) == 0 && s[n - 1] == '}') {
    const size_t digits = n - 5;
    // Four to eight digits, in pairs, so the octets fit the kMaxMtpOctets that the caller's mtp
    // buffer must hold.
    if (digits % 2 || digits < 2 * kMinMtpOctets || digits > 2 * kMaxMtpOctets) return false;
    for (size_t i = 0; i < digits / 2; ++i) {
      const int hi = hexDigit(s[4 + 2 * i]), lo = hexDigit(s[5 + 2 * i]);
      if (hi < 0 || lo < 0) return false;
      mtp[i] = static_cast<U8>(hi << 4 | lo);
    }
    a->kind = Kind::Mtp;
    // The address now refers to the caller's buffer, which has to outlive it.
    a->name = mtp;
    a->len = digits / 2;
    return true;
  }
  a->kind = Kind::Device;
  a->name = s;
  a->len = n;
  return validName(s, n, true);
}

// ---- MgMgcoMid ----

bool toMid(Reader& r, const Address& a, MgMgcoMid* m) {
  switch (a.kind) {
    case Kind::Port:
      present(m->type, static_cast<U8>(MGT_MID_PORT));
      present(m->u.port, a.port);
      return true;
    case Kind::Ip4:
    case Kind::Ip6: {
      present(m->type, static_cast<U8>(MGT_MID_ADDR));
      MgMgcoDomAddrPort& d = m->u.dAddrPort;
      present(d.pres);
      present(d.type, static_cast<U8>(a.kind == Kind::Ip4 ? MGT_DOMADDR_IPV4 : MGT_DOMADDR_IPV6));
      if (a.hasPort) present(d.port, a.port);
      // An IPv6 address goes through u.ipv4 as well, with 16 octets; fromMid reads it from the
      // same member, and d.type tells the two apart.
      return setString(r, &d.u.ipv4, a.ip, a.kind == Kind::Ip4 ? 4 : 16);
    }
    case Kind::Domain:
      present(m->type, static_cast<U8>(MGT_MID_DOMAIN));
      present(m->u.dNamePort.pres);
      if (a.hasPort) present(m->u.dNamePort.port, a.port);
      return setString(r, &m->u.dNamePort.name, a.name, a.len);
    case Kind::Mtp:
      present(m->type, static_cast<U8>(MGT_MID_MTP));
      m->u.mtpAddr.pres = PRSNT_NODEF;
      // readAddress has limited the length to 2 to 4 octets, so the cast loses nothing.
      m->u.mtpAddr.len = static_cast<U8>(a.len);
      std::memcpy(m->u.mtpAddr.val, a.name, a.len);
      return true;
    case Kind::Device: {
      present(m->type, static_cast<U8>(MGT_MID_DEVICE));
      present(m->u.dName.pres);
      // The first @ divides the name: ep1@gw gives loc ep1 and dom gw (6 - 3 - 1 = 2 octets).
      // Without one the whole name is loc and dom is not set.
      const U8* at = static_cast<const U8*>(std::memchr(a.name, '@', a.len));
      const size_t locLen = at ? static_cast<size_t>(at - a.name) : a.len;
      if (!setString(r, &m->u.dName.loc, a.name, locLen)) return false;
      return !at || setString(r, &m->u.dName.dom, at + 1, a.len - locLen - 1);
    }
  }
  return false;
}

// Both tests are needed before the value is used: a string may be marked present and still have no
// pointer.
bool str(const TknStrOSXL& s) { return s.pres && s.val; }

// name receives a device name joined from its parts.
bool fromMid(Encoder& e, const MgMgcoMid& m, Address* a, std::string* name) {
  if (!m.type.pres) return e.refuse("address missing");
  switch (m.type.val) {
    case MGT_MID_PORT:
      if (!m.u.port.pres) return e.refuse("port missing");
      a->kind = Kind::Port;
      a->port = m.u.port.val;
      return true;
    case MGT_MID_ADDR: {
      const MgMgcoDomAddrPort& d = m.u.dAddrPort;
      const size_t n = d.type.val == MGT_DOMADDR_IPV4 ? 4 : 16;
      // The length must match the family exactly, because the copy below takes n octets whatever
      // the record says.
      if (!d.type.pres || d.type.val > MGT_DOMADDR_IPV6 || !str(d.u.ipv4) || d.u.ipv4.len != n)
        return e.refuse("bad IP address");
      a->kind = n == 4 ? Kind::Ip4 : Kind::Ip6;
      std::memcpy(a->ip, d.u.ipv4.val, n);
      // The port value is copied even when absent; writeAddress looks at hasPort before using it.
      a->hasPort = d.port.pres;
      a->port = d.port.val;
      return true;
    }
    case MGT_MID_DOMAIN:
      a->kind = Kind::Domain;
      if (!str(m.u.dNamePort.name)) return e.refuse("domain name missing");
      a->name = m.u.dNamePort.name.val;
      a->len = m.u.dNamePort.name.len;
      a->hasPort = m.u.dNamePort.port.pres;
      a->port = m.u.dNamePort.port.val;
      return validName(a->name, a->len, false) || e.refuse("bad domain name");
    case MGT_MID_MTP:
      a->kind = Kind::Mtp;
      if (!m.u.mtpAddr.pres || m.u.mtpAddr.len < kMinMtpOctets || m.u.mtpAddr.len > kMaxMtpOctets)
        return e.refuse("bad MTP address");
      a->name = m.u.mtpAddr.val;
      a->len = m.u.mtpAddr.len;
      return true;
    case MGT_MID_DEVICE:
      a->kind = Kind::Device;
      if (!str(m.u.dName.loc)) return e.refuse("device name missing");
      name->assign(reinterpret_cast<const char*>(m.u.dName.loc.val), m.u.dName.loc.len);
      // Puts back the @ that toMid took out, and only if there is a domain part.
      if (str(m.u.dName.dom)) *name += "@" + std::string(reinterpret_cast<const char*>(m.u.dName.dom.val), m.u.dName.dom.len);
      // Taken after the last append, which may move the string's storage. The caller must keep
      // name unchanged until the address is written.
      a->name = reinterpret_cast<const U8*>(name->data());
      a->len = name->size();
      return validName(a->name, a->len, true) || e.refuse("bad device name");
  }
  return e.refuse("unknown address type");
}

}  // namespace

namespace {

// The header's mId last read, as its element and as its canonical text: a
// peer writes its own in every message, and the kit its own.
constexpr size_t kMidCacheBytes = 64;
// Element and text are replaced together, so they always describe the same address. wireLen 0
// marks a cache not yet filled.
struct MidCache {
  U8 wire[kMidCacheBytes];
  size_t wireLen;
  U8 text[kMaxMidText + kMaxPathName];
  size_t textLen;
};
// One per thread, so lookups and updates need no lock.
thread_local MidCache tMid{};
// The same the other way: the mid text last written, and its element.
thread_local MidCache tMidOut{};

}  // namespace

bool readMidText(Reader& r, const Tlv& t, TknStrOSXL* mid) {
  const U8* wire = r.bytes(t) - (t.pos - t.at);  // the whole element, header included
  const size_t wireLen = t.end() - t.at;
  // The compared bytes include the tag, so equal content under another alternative does not match.
  // Only elements that readAddress accepted are stored, which is why a hit may skip the checks. An
  // empty cache cannot match, as an element has at least its tag and length octets.
  if (wireLen == tMid.wireLen && std::memcmp(wire, tMid.wire, wireLen) == 0)
    return setString(r, mid, tMid.text, tMid.textLen);
  Address a;
  char text[kMaxMidText + kMaxPathName];
  if (!readAddress(r, t, 0, &a)) return false;
  const size_t n = formatText(a, text);
  // A longer element is converted afresh each time and leaves the cached one in place. The text
  // needs no check, since both buffers have the same size.
  if (wireLen <= kMidCacheBytes) {
    std::memcpy(tMid.wire, wire, wireLen);
    tMid.wireLen = wireLen;
    std::memcpy(tMid.text, text, n);
    tMid.textLen = n;
  }
  return setString(r, mid, reinterpret_cast<const U8*>(text), n);
}

bool writeMidText(Encoder& e, const TknStrOSXL& mid) {
  // The wireLen test keeps an unfilled cache from matching, and str() guards the pointer that
  // memcmp reads.
  if (tMidOut.wireLen && str(mid) && mid.len == tMidOut.textLen && std::memcmp(mid.val, tMidOut.text, mid.len) == 0) {
    e.w.raw(tMidOut.wire, tMidOut.wireLen);
    return true;
  }
  Address a;
  // Declared beside a because an MTP address points into it until writeAddress is done.
  U8 mtp[kMaxMtpOctets];
  if (!str(mid) || !parseText(mid.val, mid.len, &a, mtp)) return e.refuse("mid not in its canonical form");
  // Marks where the element begins, so that its finished octets can be copied into the cache after
  // writeAddress returns.
  const size_t start = e.w.written();
  writeAddress(e, 0, a);
  const size_t wireLen = e.w.written() - start;
  // The mid's length is the caller's, so both sizes are checked before the copies. If either is
  // too large the element is still written, just not remembered.
  if (mid.len <= sizeof tMidOut.text && wireLen <= kMidCacheBytes) {
    std::memcpy(tMidOut.text, mid.val, mid.len);
    tMidOut.textLen = mid.len;
    std::memcpy(tMidOut.wire, e.w.at(start), wireLen);
    tMidOut.wireLen = wireLen;
  }
  return true;
}

bool readMid(Reader& r, const Tlv& t, MgMgcoMid* out) {
  Address a;
  // toMid runs only on an address that was read whole, while the input behind a.name is still
  // there.
  return readAddress(r, t, 0, &a) && toMid(r, a, out);
}

bool writeMid(Encoder& e, const MgMgcoMid& mid) {
  Address a;
  // Owns the joined device name that a.name points to, so it must stay in scope until writeAddress
  // returns.
  std::string name;
  if (!fromMid(e, mid, &a, &name)) return false;
  // Without the offset a port would go out under tag 0, the tag of the IPv4 alternative.
  if (a.kind == Kind::Port) return e.refuse("a port alone is no MId");
  writeAddress(e, 0, a);
  return true;
}

bool readServiceChangeAddress(Reader& r, const Tlv& t, MgMgcoMid* out) {
  Address a;
  // The offset of 1 makes tag 0 a lone port, which toMid stores as MGT_MID_PORT.
  return readAddress(r, t, kMidOffset, &a) && toMid(r, a, out);
}

bool writeServiceChangeAddress(Encoder& e, const MgMgcoMid& mid) {
  Address a;
  std::string name;
  if (!fromMid(e, mid, &a, &name)) return false;
  // A lone port is allowed here, unlike in writeMid.
  writeAddress(e, kMidOffset, a);
  return true;
}

}  // namespace mgkit::codec::ber
