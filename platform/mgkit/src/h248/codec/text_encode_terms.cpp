// Encoding the small constructs of H.248 text: termination ids, package
// names, values, error descriptors, time stamps, extension names, MIDs.
#include <arpa/inet.h>

#include "h248/codec/text_encoder.h"
#include "mgkit/mgco_values.h"

namespace mgkit::codec::text {

namespace {

// The presence and length tests come before the loop, which runs over the whole val array rather
// than the first len bytes. timeStamp() relies on a true result here before it takes eight bytes
// from each field.
bool digits(const TknStr8& t) {
  if (!t.pres || t.len != 8) return false;
  for (U8 c : t.val)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

// ---- terminations ----

void Encoder::termId(const MgMgcoTermId& id) {
  // Every refusal in the encoder throws through fail(), so code after an invalid() or noTextForm()
  // call runs only when the test passed.
  if (!id.type.pres) invalid("termination without a type");
  switch (id.type.val) {
    case MGT_TERMID_ROOT:
      return put("ROOT");
    case MGT_TERMID_ALL:
      return put('*');
    case MGT_TERMID_CHOOSE:
      return put('$');
    case MGT_TERMID_OTHER: {
      // pathNAME: ["*"], a letter or digit, then path characters; ["@" pathDomainName]
      std::string_view loc = bytes(id.name.loc), dom = bytes(id.name.dom);
      // A leading '*' is skipped for the first-character test, so "*gw1" passes with 'g' tested,
      // while "*" alone leaves first equal to the size and is refused. An empty name fails the
      // same way, with 0 >= 0, before loc[0] could be read.
      size_t first = !loc.empty() && loc[0] == '*' ? 1 : 0;
      bool hasDom = id.name.dom.pres;
      // The length limit covers the whole written form: a local part of 10 bytes and a domain of
      // 20 count as 31, because the '@' is included.
      if (first >= loc.size() || !is(static_cast<uint8_t>(loc[first]), kAlpha | kDigit) ||
          loc.size() + (hasDom ? dom.size() + 1 : 0) > kMaxNameLength)
        invalid("bad TerminationID");
      // Read back, "ROOT" would be the root termination.
      if (!hasDom && loc.size() == 4 && equalsIgnoringCase(loc, "ROOT")) invalid("bad TerminationID");
      // The checks above looked only at the first characters and the length; putChecked() tests
      // each byte against the class before it writes any of them.
      putChecked(loc, kPathChar, "bad TerminationID");
      if (!hasDom) return;
      // Once the domain is marked present it may not be empty, or the text would end in a bare
      // '@'. Unlike the local part, a '*' may stand here on its own.
      if (dom.empty() || (!is(static_cast<uint8_t>(dom[0]), kAlpha | kDigit) && dom[0] != '*'))
        invalid("bad TerminationID");
      put('@');
      putChecked(dom, kDomainChar, "bad TerminationID");
      return;
    }
    default:
      invalid("unknown TerminationID type");
  }
}

void Encoder::oneTermId(const MgMgcoTermIdLst& l) {
  // The array and its first entry are tested here because the entry is dereferenced below. A
  // longer list is refused as having no text form, never cut down to its first id.
  if (!has(l.num) || !l.terms || !l.terms[0]) invalid("command without a TerminationID");
  if (l.num.val > 1) noTextForm("text carries one TerminationID a command");
  put('=');
  termId(*l.terms[0]);
}

void Encoder::termIdList(const MgMgcoTermIdLst& l) {
  put('{');
  // list() puts the commas, and refuses an absent or zero count and null entries, so "{}" never
  // comes out of here.
  list(l.num, l.terms, "empty TerminationID list", [&](const MgMgcoTermId& id) { termId(id); });
  put('}');
}

// ---- names ----

void Encoder::pkgdName(const MgMgcoPkg& pkg, const MgMgcoName& item) {
  if (!pkg.pkgType.pres || !item.type.pres) invalid("package name without a type");
  if (pkg.pkgType.val == MGT_PKG_ALL) {
    if (item.type.val != MGT_NAME_ALL) invalid("an item of all packages");
    return put("*/*");
  }
  // Text spells packages out, and no number-to-name lookup is made here, so only a package that
  // carries its name as a string gets through.
  if (pkg.pkgType.val != MGT_PKG_UNKNOWN || pkg.valType == MGT_NAME_PKG)
    noTextForm("a package given by number");
  name(pkg.name);
  put('/');
  if (item.type.val == MGT_NAME_ALL) return put('*');
  name(item);
}

void Encoder::name(const MgMgcoName& n) {
  if (!n.type.pres) invalid("name without a type");
  // Only MGT_NAME_UNKNOWN goes on to read u.name as a string. A known item is held as a number,
  // and is refused before the union is read that way.
  if (n.type.val == MGT_NAME_KNOWN) noTextForm("an item given by number");
  if (n.type.val != MGT_NAME_UNKNOWN) invalid("no name");
  name(n.u.name);
}

void Encoder::name(const TknStrOSXL& t) {
  std::string_view s = bytes(t);
  // Emptiness is tested before s[0] is read. The first byte has the stricter rule, a letter;
  // putChecked() then holds the whole string to kNameChar.
  if (s.empty() || s.size() > kMaxNameLength || !is(static_cast<uint8_t>(s[0]), kAlpha)) invalid("bad name");
  putChecked(s, kNameChar, "bad name");
}

void Encoder::requestId(const MgMgcoRequestId& id) {
  if (!id.type.pres) invalid("request id without a type");
  if (id.type.val == MGT_REQID_ALL) return put('*');
  if (id.type.val != MGT_REQID_OTHER || !id.id.pres) invalid("bad request id");
  num(id.id.val);
}

void Encoder::extensionName(const MgMgcoNonStdId& id) {
  // The type also selects the union member read below, so other types must be turned away before
  // that.
  if (!id.type.pres || (id.type.val != MGT_EXTN_OPTIONAL && id.type.val != MGT_EXTN_MANDATORY))
    noTextForm("an extension that is no X- or X+ name");
  const TknStr8& t = id.type.val == MGT_EXTN_MANDATORY ? id.u.extnMand : id.u.extnOpt;
  // A length beyond the array yields an empty view, so nothing past the end of val is read.
  std::string_view s(reinterpret_cast<const char*>(t.val), t.len <= sizeof t.val ? t.len : 0);
  if (!t.pres || !isExtensionName(s)) invalid("bad extension name");
  // The prefix comes from the type and the rest from the string, so the stored name is written
  // after "X+" or "X-" as it stands.
  put(id.type.val == MGT_EXTN_MANDATORY ? "X+" : "X-");
  put(s);
}

// ---- values ----

void Encoder::quoted(std::string_view s) {
  // No escaping is done: a string with a character that may not stand between quotes is refused
  // before the opening quote is written.
  if (!isQuotable(s)) invalid("character not allowed in a quoted string");
  put('"');
  put(s);
  put('"');
}

// A string goes bare when it reads back the same: a run of SafeChars that is
// no number or boolean, without upper case (a bare word is case-blind).
void Encoder::value(const MgMgcoValue& v) {
  if (!v.type.pres) invalid("value without a type");
  switch (v.type.val) {
    case MGT_VALUE_UINT32:
      return num(v.u.uint.val);
    case MGT_VALUE_HEX_UINT32:
      put("0x");
      return hex(v.u.hexUint.val);
    case MGT_VALUE_HEX_SINT32:
      put("0x");
      // The bit pattern is written, without a sign: -1 comes out as 0xffffffff.
      return hex(static_cast<U32>(v.u.hexSint.val));
    case MGT_VALUE_SINT32: {
      S32 s = v.u.sint.val;
      // "-0" keeps a signed zero signed; any other non-negative one reads back unsigned.
      if (s <= 0) put('-');
      // The value is widened to 64 bits before it is negated, since -2147483648 has no positive
      // counterpart in 32 bits. It becomes 2147483648, which fits a U32, and follows the '-'
      // already written.
      return num(s < 0 ? static_cast<U32>(-(static_cast<int64_t>(s))) : static_cast<U32>(s));
    }
    case MGT_VALUE_BOOL:
      return put(v.u.boolean.val ? "on" : "off");
    case MGT_VALUE_OCTSTRXL: {
      std::string_view s = bytes(v.u.osxl);
      // So "abc" goes bare, while "Abc", "12" and "on" are quoted: the first would lose its case,
      // and the others would read back as a number and a boolean.
      if (isSafeRun(s) && classifyBare(s).kind == BareValue::Word && !hasUpperCase(s)) return put(s);
      return quoted(s);
    }
    case MGT_VALUE_SIGNAME:
      return sigName(v.u.sigName);
    case MGT_VALUE_TERMID:
      return termId(v.u.termId);
    default:
      noTextForm("no text form for this value type");
  }
}

void Encoder::valueList(const MgMgcoValLst& l) {
  list(l.num, l.vals, "empty value list", [&](const MgMgcoValue& v) { value(v); });
}

// parmValue = (EQUAL alternativeValue / INEQUAL VALUE)
void Encoder::parmValue(const MgMgcoParmValue& v) {
  if (!v.type.pres) invalid("parameter value without a type");
  switch (v.type.val) {
    case MGT_PARMVAL_EQ:
      put('=');
      return value(v.u.eq);
    case MGT_PARMVAL_GT:
      put('>');
      return value(v.u.gt);
    case MGT_PARMVAL_LT:
      put('<');
      return value(v.u.lt);
    case MGT_PARMVAL_NE:
      put('#');
      return value(v.u.ne);
    case MGT_PARMVAL_AND:
      // A list of values that must all hold and a range both open with "=["; the comma or the
      // colon inside tells them apart, as in [1,5] against [1:5].
      put("=[");
      valueList(v.u.andLst);
      return put(']');
    case MGT_PARMVAL_OR:
      put("={");
      valueList(v.u.orLst);
      return put('}');
    case MGT_PARMVAL_RANGE:
      put("=[");
      value(v.u.range.low);
      put(':');
      value(v.u.range.up);
      return put(']');
    default:
      invalid("unknown parameter value type");
  }
}

void Encoder::propertyParm(const MgMgcoPropParm& p) {
  pkgdName(p.pkg, p.name);
  parmValue(p.val);
}

// errorDescriptor = ErrorToken EQUAL ErrorCode LBRKT [quotedString] RBRKT
void Encoder::errorDescriptor(const MgMgcoErrDesc& e) {
  // The code is held to four decimal digits. The text is optional: code 430 without one ends in
  // "430{}", with the braces still there.
  if (!e.pres.pres || !e.code.pres || e.code.val > 9999) invalid("bad error descriptor");
  put(Tok::Error, '=');
  num(e.code.val);
  put('{');
  if (e.text.pres) quoted(bytes(e.text));
  put('}');
}

// TimeStamp = Date "T" Time
void Encoder::timeStamp(const MgMgcoTimeStamp& t) {
  // This check is what makes the fixed length of 8 below right for both fields.
  if (!digits(t.date) || !digits(t.time)) invalid("bad time stamp");
  put(std::string_view(reinterpret_cast<const char*>(t.date.val), 8));
  put('T');
  put(std::string_view(reinterpret_cast<const char*>(t.time.val), 8));
}

// ---- MIDs ----

void Encoder::mid(const MgMgcoMid& m) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  // The MID in the message header does not pass through here: message() takes that one as ready
  // text and checks it as a whole. This method builds the text from a structured record.
  if (!m.type.pres) invalid("MID without a type");
  // Shared by the address and domain forms. An absent port is legal and writes nothing, not even
  // the colon.
  auto port = [&](const TknU16& p) {
    if (!p.pres) return;
    put(':');
    num(p.val);
  };
  switch (m.type.val) {
    case MGT_MID_ADDR: {
      const MgMgcoDomAddrPort& a = m.u.dAddrPort;
      bool v4 = a.type.pres && a.type.val == MGT_DOMADDR_IPV4;
      const TknStrOSXL& addr = v4 ? a.u.ipv4 : a.u.ipv6;
      // The type is tested first, so an absent type stops the chain before addr is read through a
      // union member that may not be the one in use. The exact length matters because inet_ntop()
      // takes no length and reads 4 or 16 bytes by family.
      if (!a.type.pres || a.type.val > MGT_DOMADDR_IPV6 || !addr.pres || !addr.val ||
          addr.len != (v4 ? 4 : 16))
        invalid("bad address");
      char text[INET6_ADDRSTRLEN];
      // INET6_ADDRSTRLEN holds the longest text of either family with its closing zero, so the
      // result always fits and can be put as a C string.
      inet_ntop(v4 ? AF_INET : AF_INET6, addr.val, text, sizeof text);
      put('[');
      put(text);
      put(']');
      return port(a.port);
    }
    case MGT_MID_DOMAIN: {
      std::string_view n = bytes(m.u.dNamePort.name);
      if (!isDomainName(n)) invalid("bad domain name");
      put('<');
      put(n);
      put('>');
      return port(m.u.dNamePort.port);
    }
    case MGT_MID_DEVICE: {
      std::string_view loc = bytes(m.u.dName.loc), dom = bytes(m.u.dName.dom);
      // As for a termination id, the limit counts the '@' along with both parts. Everything is
      // checked before the first byte goes out.
      if (!isPathLocal(loc) || (m.u.dName.dom.pres && !isPathDomain(dom)) ||
          loc.size() + (m.u.dName.dom.pres ? dom.size() + 1 : 0) > kMaxNameLength)
        invalid("bad device name");
      put(loc);
      if (m.u.dName.dom.pres) {
        put('@');
        put(dom);
      }
      return;
    }
    case MGT_MID_MTP: {
      const TknStr8& t = m.u.mtpAddr;
      if (!t.pres || t.len < 2 || t.len > 4) invalid("bad MTP address");
      put("MTP{");
      // Two digits a byte, high half first: the bytes 0x12 0x0A give "MTP{120A}". A leading zero
      // is kept, so the byte count can be told from the text.
      for (U8 i = 0; i < t.len; ++i) {
        put(kHex[t.val[i] >> 4]);
        put(kHex[t.val[i] & 15]);
      }
      return put('}');
    }
    case MGT_MID_PORT:
      if (!m.u.port.pres) invalid("port without a number");
      return num(m.u.port.val);
    default:
      invalid("unknown MID type");
  }
}

}  // namespace mgkit::codec::text
