// Decoding the small constructs of H.248 text that the others are made of:
// termination ids, package names, values, error descriptors, time stamps,
// extension names and the MID forms.
#include <arpa/inet.h>

#include <cstring>

#include "h248/codec/text_decoder.h"
#include "mgkit/mgco_values.h"

namespace mgkit::codec::text {

namespace {

[[noreturn]] void failRun(const Scanner& s, std::string_view run, const char* text) {
  s.failAt(s.offset() - run.size(), kSyntaxError, text);
}

// One mId, as read: what the header's canonical text and the ServiceChange
// record are both made from.
struct MidParts {
  enum Kind { V4, V6, Domain, Device, Mtp } kind = Device;
  U8 addr[16] = {};  // V4, V6: the address; Mtp: the octets
  size_t addrLen = 0;
  std::string_view name;  // Domain: between the brackets; Device: the pathNAME
  bool hasPort = false;
  U16 port = 0;
  bool asWritten = false;  // the canonical text is the text as read
};

U8 hexNibble(char c) { return static_cast<U8>(c <= '9' ? c - '0' : lowerChar(c) - 'a' + 10); }

// IPv4address = V4hex DOT V4hex DOT V4hex DOT V4hex; V4hex = 1*3(DIGIT) ; "0".."255",
// read up to the "]" it stands before. *plain: no part has a leading zero.
bool readIpv4(Scanner& s, U8 out[4], bool* plain) {
  *plain = true;
  for (int part = 0; part < 4; ++part) {
    if (part) {
      if (s.peek() != '.') return false;
      s.advance();
    }
    int first = s.peek(), digits = 0;
    unsigned v = 0;
    for (int c = first; digits < 3 && c >= '0' && c <= '9'; c = s.peek(), ++digits) {
      v = v * 10 + static_cast<unsigned>(c - '0');
      s.advance();
    }
    if (digits == 0 || v > 255) return false;
    if (first == '0' && digits > 1) *plain = false;
    out[part] = static_cast<U8>(v);
  }
  return s.peek() == ']';
}

// [":" portNumber]; false when the port has a leading zero.
bool readPort(Scanner& s, MidParts& m) {
  if (s.peek() != ':') return true;
  s.advance();
  std::string_view run = s.runOf(kDigit);
  uint32_t port = 0;
  if (!parseDecimal(run, 5, 0xFFFF, &port)) s.failSyntax("expected a port number");
  m.hasPort = true;
  m.port = static_cast<U16>(port);
  return run.size() == 1 || run[0] != '0';
}

// mId = (( domainAddress / domainName ) [":" portNumber]) / mtpAddress / deviceName
MidParts readMid(Scanner& s) {
  MidParts m;
  size_t start = s.offset();
  if (s.peek() == '[') {
    s.advance();
    Scanner mark = s;
    if (readIpv4(s, m.addr, &m.asWritten)) {
      s.advance();
      m.kind = MidParts::V4;
      m.addrLen = 4;
      if (!readPort(s, m)) m.asWritten = false;
      return m;
    }
    s = mark;
    std::string_view addr = s.runOf(kHex | kDigit);
    while (s.peek() == ':' || s.peek() == '.') {  // hexpart and IPv4 parts
      s.advance();
      s.runOf(kHex | kDigit);
    }
    addr = std::string_view(addr.data(), s.offset() - start - 1);
    if (s.peek() != ']') s.failSyntax(Scanner::expected(']'));
    s.advance();
    // Not a plain IPv4 address: IPv6, or no address at all.
    char text[64];
    if (findChar(addr, ':') == std::string_view::npos || addr.size() >= sizeof text)
      s.failAt(start, kSyntaxError, "bad address");
    std::memcpy(text, addr.data(), addr.size());
    text[addr.size()] = '\0';
    if (inet_pton(AF_INET6, text, m.addr) != 1) s.failAt(start, kSyntaxError, "bad IPv6 address");
    m.kind = MidParts::V6;
    m.addrLen = 16;
    m.asWritten = false;  // inet_ntop writes the canonical form
    readPort(s, m);
    return m;
  }
  if (s.peek() == '<') {
    s.advance();
    m.name = s.safeRun();
    if (s.peek() != '>') s.failSyntax(Scanner::expected('>'));
    s.advance();
    if (!isDomainName(m.name)) s.failAt(start, kSyntaxError, "bad domain name");
    m.kind = MidParts::Domain;
    m.asWritten = readPort(s, m);
    return m;
  }
  std::string_view run = s.safeRun();
  if (keyword(run) == Tok::Mtp) {
    Scanner mark = s;
    if (s.accept('{')) {
      // mtpAddress = MTPToken LBRKT 4*8 (HEXDIG) RBRKT, two digits an octet
      std::string_view hex = s.runOf(kHex);
      if (hex.size() < 4 || hex.size() > 8 || hex.size() % 2) s.failSyntax("bad MTP address");
      for (size_t i = 0; i < hex.size(); i += 2)
        m.addr[i / 2] = static_cast<U8>(hexNibble(hex[i]) << 4 | hexNibble(hex[i + 1]));
      m.addrLen = hex.size() / 2;
      // The brace ends the mId: the white space after it is the header's SEP.
      s.skipLwsp();
      if (s.peek() != '}') s.failSyntax(Scanner::expected('}'));
      s.advance();
      m.kind = MidParts::Mtp;
      return m;
    }
    s = mark;
  }
  if (!isPathName(run)) s.failAt(start, kSyntaxError, run.empty() ? "expected a MID" : "bad device name");
  m.kind = MidParts::Device;
  m.name = run;
  m.asWritten = true;
  return m;
}

}  // namespace

bool isMidText(std::string_view text) {
  Scanner s(reinterpret_cast<const U8*>(text.data()), text.size());
  try {
    readMid(s);
  } catch (const Failure&) {
    return false;
  }
  return s.atEnd();
}

// ---- terminations ----

// TerminationID = "ROOT" / pathNAME / "$" / "*"
void Decoder::terminationId(MgMgcoTermId& id) {
  uint16_t common = 0;
  std::string_view run = s_.safeRun(&common);
  if (run.empty()) noWord();
  // Most ids are a pathNAME of path characters only, without "@" (which is
  // none): told from the run's classes, with no further pass over it.
  const size_t first = run[0] == '*' ? 1 : 0;
  if ((common & kPathChar) && run.size() <= kMaxNameLength && first < run.size() &&
      is(static_cast<uint8_t>(run[first]), kAlpha | kDigit) && !equalsIgnoringCase(run, "ROOT")) {
    id.type = {PRSNT_NODEF, MGT_TERMID_OTHER};
    id.name.pres.pres = PRSNT_NODEF;
    return str(id.name.loc, run);
  }
  if (run == "*") {
    id.type = {PRSNT_NODEF, MGT_TERMID_ALL};
  } else if (run == "$") {
    id.type = {PRSNT_NODEF, MGT_TERMID_CHOOSE};
  } else if (equalsIgnoringCase(run, "ROOT")) {
    id.type = {PRSNT_NODEF, MGT_TERMID_ROOT};
  } else {
    if (!isPathName(run)) failRun(s_, run, "bad TerminationID");
    id.type = {PRSNT_NODEF, MGT_TERMID_OTHER};
    id.name.pres.pres = PRSNT_NODEF;
    size_t at = findChar(run, '@');
    str(id.name.loc, run.substr(0, at));
    if (at != std::string_view::npos) str(id.name.dom, run.substr(at + 1));
  }
}

void Decoder::terminationIdAfterEqual(MgMgcoTermIdLst& l) {
  s_.expect('=');
  ListFill<MgMgcoTermId> ids(*this, l.num, l.terms);
  terminationId(*ids.add());
}

// terminationIDList = LBRKT TerminationID *(COMMA TerminationID) RBRKT
void Decoder::terminationIdList(MgMgcoTermIdLst& l) {
  open();
  ListFill<MgMgcoTermId> ids(*this, l.num, l.terms);
  do {
    terminationId(*ids.add());
  } while (next());
}

// ---- names ----

// pkgdName = (PackageName SLASH ItemID) / (PackageName SLASH "*") / ("*" SLASH "*")
void Decoder::pkgdName(std::string_view run, MgMgcoPkg& pkg, MgMgcoName& item) {
  size_t slash = findChar(run, '/');
  if (slash == std::string_view::npos) failRun(s_, run, "expected package/item");
  std::string_view p = run.substr(0, slash);
  std::string_view i = run.substr(slash + 1);
  if (p == "*") {
    if (i != "*") failRun(s_, run, "an item of all packages");
    pkg.pkgType = {PRSNT_NODEF, MGT_PKG_ALL};
  } else {
    if (!isName(p)) failRun(s_, run, "bad package name");
    pkg.pkgType = {PRSNT_NODEF, MGT_PKG_UNKNOWN};
    str(pkg.name, p);
  }
  if (i == "*") {
    item.type = {PRSNT_NODEF, MGT_NAME_ALL};
  } else {
    if (!isName(i)) failRun(s_, run, "bad item name");
    item.type = {PRSNT_NODEF, MGT_NAME_UNKNOWN};
    str(item.u.name, i);
  }
}

void Decoder::name(MgMgcoName& n, std::string_view run) {
  if (!isName(run)) failRun(s_, run, "bad name");
  n.type = {PRSNT_NODEF, MGT_NAME_UNKNOWN};
  str(n.u.name, run);
}

void Decoder::extensionName(MgMgcoNonStdId& id, std::string_view run) {
  // extensionParameter = "X" ("-" / "+") 1*6(ALPHA / DIGIT)
  if (run.size() < 3 || lowerChar(run[0]) != 'x' || (run[1] != '-' && run[1] != '+') ||
      !isExtensionName(run.substr(2)))
    failRun(s_, run, "bad extension name");
  bool mandatory = run[1] == '+';
  id.type = {PRSNT_NODEF, static_cast<U8>(mandatory ? MGT_EXTN_MANDATORY : MGT_EXTN_OPTIONAL)};
  TknStr8& t = mandatory ? id.u.extnMand : id.u.extnOpt;
  t.pres = PRSNT_NODEF;
  t.len = static_cast<U8>(run.size() - 2);
  std::memcpy(t.val, run.data() + 2, t.len);
}

// ---- values ----

// VALUE = quotedString / 1*(SafeChar), typed as RECORDS.md says; a bare word
// is case-blind on the wire and is kept in lower case.
void Decoder::value(MgMgcoValue& v) {
  if (s_.peek() == '"') {
    v.type = {PRSNT_NODEF, MGT_VALUE_OCTSTRXL};
    str(v.u.osxl, s_.quoted());
    return;
  }
  std::string_view run = s_.safeRun();
  if (run.empty()) s_.failSyntax("expected a value");
  BareValue b = classifyBare(run);
  switch (b.kind) {
    case BareValue::Uint:
      v.type = {PRSNT_NODEF, MGT_VALUE_UINT32};
      v.u.uint = {PRSNT_NODEF, b.u};
      break;
    case BareValue::Hex:
      v.type = {PRSNT_NODEF, MGT_VALUE_HEX_UINT32};
      v.u.hexUint = {PRSNT_NODEF, b.u};
      break;
    case BareValue::Sint:
      v.type = {PRSNT_NODEF, MGT_VALUE_SINT32};
      v.u.sint = {PRSNT_NODEF, b.s};
      break;
    case BareValue::Bool:
      v.type = {PRSNT_NODEF, MGT_VALUE_BOOL};
      v.u.boolean = {PRSNT_NODEF, static_cast<U8>(b.u)};
      break;
    case BareValue::Word:
      v.type = {PRSNT_NODEF, MGT_VALUE_OCTSTRXL};
      strLower(v.u.osxl, run);
      break;
  }
}

void Decoder::valueList(MgMgcoValLst& l, char close) {
  ListFill<MgMgcoValue> vals(*this, l.num, l.vals);
  do {
    value(*vals.add());
  } while (s_.accept(','));
  s_.expect(close);
}

// parmValue = (EQUAL alternativeValue / INEQUAL VALUE)
// alternativeValue = ( VALUE / LSBRKT VALUE *(COMMA VALUE) RSBRKT / LBRKT VALUE *(COMMA VALUE) RBRKT
//                    / LSBRKT VALUE COLON VALUE RSBRKT )
void Decoder::parmValue(MgMgcoParmValue& v) {
  int c = s_.peekAfterLwsp();
  if (c == '>' || c == '<' || c == '#') {
    s_.advance();
    s_.skipLwsp();
    U8 type = c == '>' ? MGT_PARMVAL_GT : c == '<' ? MGT_PARMVAL_LT : MGT_PARMVAL_NE;
    v.type = {PRSNT_NODEF, type};
    value(type == MGT_PARMVAL_GT ? v.u.gt : type == MGT_PARMVAL_LT ? v.u.lt : v.u.ne);
    return;
  }
  s_.expect('=');
  if (s_.accept('[')) {
    MgMgcoValue first{};
    value(first);
    if (s_.accept(':')) {
      v.type = {PRSNT_NODEF, MGT_PARMVAL_RANGE};
      v.u.range.pres.pres = PRSNT_NODEF;
      v.u.range.low = first;
      value(v.u.range.up);
      s_.expect(']');
      return;
    }
    v.type = {PRSNT_NODEF, MGT_PARMVAL_AND};
    ListFill<MgMgcoValue> vals(*this, v.u.andLst.num, v.u.andLst.vals);
    *vals.add() = first;
    while (s_.accept(',')) value(*vals.add());
    s_.expect(']');
    return;
  }
  if (s_.accept('{')) {
    v.type = {PRSNT_NODEF, MGT_PARMVAL_OR};
    valueList(v.u.orLst, '}');
    return;
  }
  v.type = {PRSNT_NODEF, MGT_PARMVAL_EQ};
  value(v.u.eq);
}

// propertyParm = pkgdName parmValue
void Decoder::propertyParm(MgMgcoPropParm& p, std::string_view run) {
  pkgdName(run, p.pkg, p.name);
  parmValue(p.val);
}

// errorDescriptor = ErrorToken EQUAL ErrorCode LBRKT [quotedString] RBRKT; ErrorCode = 1*4(DIGIT)
void Decoder::errorDescriptor(MgMgcoErrDesc& e) {
  s_.expect('=');
  std::string_view run = word();
  uint32_t code = 0;
  if (!parseDecimal(run, 4, 9999, &code)) failRun(s_, run, "bad error code");
  e.pres.pres = PRSNT_NODEF;
  e.code = {PRSNT_NODEF, static_cast<U16>(code)};
  open();
  if (s_.peek() == '"') str(e.text, s_.quoted());
  close();
}

// TimeStamp = Date "T" Time; Date = 8(DIGIT); Time = 8(DIGIT)
void Decoder::timeStamp(MgMgcoTimeStamp& t, std::string_view run) {
  uint32_t unused = 0;
  if (run.size() != 17 || lowerChar(run[8]) != 't' ||
      !parseDecimal(run.substr(0, 8), 8, UINT32_MAX, &unused) ||
      !parseDecimal(run.substr(9), 8, UINT32_MAX, &unused))
    failRun(s_, run, "bad time stamp");
  t.pres.pres = PRSNT_NODEF;
  t.date = {PRSNT_NODEF, 8, {}};
  std::memcpy(t.date.val, run.data(), 8);
  t.time = {PRSNT_NODEF, 8, {}};
  std::memcpy(t.time.val, run.data() + 9, 8);
}

// ---- MIDs ----

namespace {

// The header's mId last read, as written and as its canonical text: a peer
// writes its own in every message. Only an address in brackets: its
// reading ends where the same bytes end, whatever follows them.
constexpr size_t kMidCacheBytes = 64;
constexpr size_t kMaxMidText = 96;  // the longest: "[" IPv6 "]:65535"
struct MidCache {
  char in[kMidCacheBytes];
  size_t inLen;
  char text[kMaxMidText];
  size_t textLen;
};
thread_local MidCache tMid{};

void remember(std::string_view in, std::string_view text) {
  if ((in[0] != '[' && in[0] != '<') || in.size() > kMidCacheBytes || text.size() > kMaxMidText) return;
  std::memcpy(tMid.in, in.data(), in.size());
  tMid.inLen = in.size();
  std::memcpy(tMid.text, text.data(), text.size());
  tMid.textLen = text.size();
}

// The canonical text of a mId read as m (RECORDS.md), into text; its length.
size_t canonicalText(const MidParts& m, char (&text)[kMaxMidText]) {
  size_t n = 0;
  auto put = [&](std::string_view s) {
    std::memcpy(text + n, s.data(), s.size());
    n += s.size();
  };
  auto decimal = [&](unsigned v) {
    char digits[5];
    size_t k = 0;
    do {
      digits[k++] = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v);
    while (k) text[n++] = digits[--k];
  };
  switch (m.kind) {
    case MidParts::V4:
      for (size_t i = 0; i < 4; ++i) {
        put(i ? "." : "[");
        decimal(m.addr[i]);
      }
      put("]");
      break;
    case MidParts::V6: {
      char addr[INET6_ADDRSTRLEN];
      inet_ntop(AF_INET6, m.addr, addr, sizeof addr);
      put("[");
      put(addr);
      put("]");
      break;
    }
    case MidParts::Domain:
      put("<");
      put(m.name);
      put(">");
      break;
    default:  // Mtp
      put("MTP{");
      for (size_t i = 0; i < m.addrLen; ++i) {
        text[n++] = "0123456789ABCDEF"[m.addr[i] >> 4];
        text[n++] = "0123456789ABCDEF"[m.addr[i] & 15];
      }
      put("}");
  }
  if (m.hasPort) {
    put(":");
    decimal(m.port);
  }
  return n;
}

}  // namespace

bool canonicalMid(std::string_view text, std::string* out) {
  Scanner s(reinterpret_cast<const U8*>(text.data()), text.size());
  MidParts m;
  try {
    m = readMid(s);
  } catch (const Failure&) {
    return false;
  }
  if (!s.atEnd()) return false;
  if (m.asWritten) {
    out->assign(text);
    return true;
  }
  char canonical[kMaxMidText];
  out->assign(canonical, canonicalText(m, canonical));
  return true;
}

void Decoder::midText(TknStrOSXL& t) {
  if (tMid.inLen && s_.startsWithBefore(tMid.in, tMid.inLen) && is(static_cast<U8>(s_.peekAt(tMid.inLen)), kLwsp)) {
    s_.advance(tMid.inLen);
    return str(t, std::string_view(tMid.text, tMid.textLen));
  }
  size_t start = s_.offset();
  MidParts m = readMid(s_);
  const std::string_view in(reinterpret_cast<const char*>(s_.at(start)), s_.offset() - start);
  if (m.asWritten) {
    remember(in, in);
    return str(t, in);
  }
  char text[kMaxMidText];
  const size_t n = canonicalText(m, text);
  remember(in, std::string_view(text, n));
  str(t, std::string_view(text, n));
}

void Decoder::mid(MgMgcoMid& out) {
  MidParts m = readMid(s_);
  auto bytes = [&](TknStrOSXL& t) {
    str(t, std::string_view(reinterpret_cast<const char*>(m.addr), m.addrLen));
  };
  switch (m.kind) {
    case MidParts::V4:
    case MidParts::V6:
      out.type = {PRSNT_NODEF, MGT_MID_ADDR};
      out.u.dAddrPort.pres.pres = PRSNT_NODEF;
      out.u.dAddrPort.type = {PRSNT_NODEF,
                              static_cast<U8>(m.kind == MidParts::V4 ? MGT_DOMADDR_IPV4 : MGT_DOMADDR_IPV6)};
      bytes(m.kind == MidParts::V4 ? out.u.dAddrPort.u.ipv4 : out.u.dAddrPort.u.ipv6);
      if (m.hasPort) out.u.dAddrPort.port = {PRSNT_NODEF, m.port};
      break;
    case MidParts::Domain:
      out.type = {PRSNT_NODEF, MGT_MID_DOMAIN};
      out.u.dNamePort.pres.pres = PRSNT_NODEF;
      str(out.u.dNamePort.name, m.name);
      if (m.hasPort) out.u.dNamePort.port = {PRSNT_NODEF, m.port};
      break;
    case MidParts::Mtp:
      out.type = {PRSNT_NODEF, MGT_MID_MTP};
      out.u.mtpAddr.pres = PRSNT_NODEF;
      out.u.mtpAddr.len = static_cast<U8>(m.addrLen);
      std::memcpy(out.u.mtpAddr.val, m.addr, m.addrLen);
      break;
    case MidParts::Device: {
      out.type = {PRSNT_NODEF, MGT_MID_DEVICE};
      out.u.dName.pres.pres = PRSNT_NODEF;
      size_t at = findChar(m.name, '@');
      str(out.u.dName.loc, m.name.substr(0, at));
      if (at != std::string_view::npos) str(out.u.dName.dom, m.name.substr(at + 1));
      break;
    }
  }
}

}  // namespace mgkit::codec::text
