// ServiceChange parameters, results and profiles.
#include <cstdio>
#include <cstring>
#include <string_view>

#include "h248/codec/ber_constructs.h"
#include "h248/codec/ber_mid.h"
#include "h248/codec/ber_values.h"
#include "h248/codec/text_syntax.h"
#include "h248/codec/version_rules.h"
#include "mgkit/mgco_values.h"

namespace mgkit::codec::ber {

namespace {

// Method values go on the wire unchanged as the enumerated number, so this one bound serves both
// ways: a higher one read is reported as not carried (501), a higher one written is refused.
constexpr U32 kMaxMethod = MGT_SVCCHGMETH_HANDOFF;
// Bounds both the version in a profile string and serviceChangeVersion [2]; two digits at most,
// which a U8 holds.
constexpr U32 kMaxVersion = 99;
// "name/version": 64 characters of name, the slash and two digits.
constexpr size_t kMaxProfile = 67;

// ServiceChangeProfile { profileName [0] IA5String "name/version" }
bool readProfile(Reader& r, const Tlv& t, MgMgcoSvcChgProf* out) {
  Fields f(r, t);
  Tlv name;
  if (!f.req(0, &name) || !readOctets(r, name, 1, kMaxProfile) || !f.done()) return false;
  const U8* s = r.bytes(name);
  size_t n = name.len;
  const U8* slash = nullptr;
  // Searches backwards so that the last slash divides name from version. The test comes before the
  // decrement, so the unsigned index visits n-1 down to 0 and stops without wrapping.
  for (size_t i = n; i-- > 0;)
    if (s[i] == '/') {
      slash = s + i;
      break;
    }
  // A string with no slash skips this block and ends below as not carried (501), while a malformed
  // version or an empty name is a syntax fault (400).
  if (slash) {
    U32 v = 0;
    // For "ab/12" the length is 5 and the slash is at 2, leaving 5 - 2 - 1 = 2 digits. Limiting
    // them to two keeps v at 99 or less before it is narrowed to U8.
    const size_t digits = n - static_cast<size_t>(slash - s) - 1;
    if (digits == 0 || digits > 2) return r.failAt(name, "bad profile version");
    for (const U8* d = slash + 1; d < s + n; ++d) {
      if (*d < '0' || *d > '9') return r.failAt(name, "bad profile version");
      v = v * 10 + (*d - '0');
    }
    present(out->ver, static_cast<U8>(v));
    // From here n is the length of the name alone, 2 for "ab/12"; the name check and the copy
    // below both rely on it.
    n = static_cast<size_t>(slash - s);
    if (n == 0) return r.failAt(name, "profile without a name");
  }
  // Text writes NAME SLASH Version.
  if (!slash || !text::isName(std::string_view(reinterpret_cast<const char*>(s), n)))
    return r.notCarried(name, "profile with no text form");
  present(out->pres);
  // The name is kept as a string under this type, the one type writeProfile accepts.
  present(out->name.type, static_cast<U8>(MGT_NAME_UNKNOWN));
  return setString(r, &out->name.u.name, s, n);
}

// Joins name and version in a local buffer and writes them as one string. Every check comes before
// the Scope opens, so a refused profile has put nothing of its own on the wire.
bool writeProfile(Encoder& e, U8 id, const MgMgcoSvcChgProf& p) {
  const TknStrOSXL& name = p.name.u.name;
  if (!p.name.type.pres || p.name.type.val != MGT_NAME_UNKNOWN || !name.pres || !name.val || name.len == 0)
    return e.refuse("profile without a name");
  // Without a version, a slash in the name would read back as one.
  if (!p.ver.pres && std::memchr(name.val, '/', name.len)) return e.refuse("profile name with a slash");
  if (p.ver.pres && p.ver.val > kMaxVersion) return e.refuse("profile version above 99");
  char text[kMaxProfile + 1];
  int n = 0;
  // With a version, 3 of the 67 characters are kept for the slash and two digits, leaving 64 for
  // the name; without one the name may take all 67.
  if (name.len > kMaxProfile - (p.ver.pres ? 3 : 0)) return e.refuse("profile name too long");
  std::memcpy(text, name.val, name.len);
  n = name.len;
  // The terminating NUL needs the extra byte of the buffer (64 + 3 + 1 = 68) but is not counted in
  // n, so it is not sent. No leading zero is written: "/01" read from the wire goes out as "/1".
  if (p.ver.pres) n += std::snprintf(text + n, sizeof text - n, "/%u", p.ver.val);
  Scope s(e.w, id);
  e.w.octets(ctx(0), text, static_cast<size_t>(n));
  return true;
}

// The one audit item of a service change (serviceChangeInfo): an
// AuditDescriptor of one token or of one individual audit.
bool readServiceChangeInfo(Reader& r, const Tlv& t, MgMgcoAuditItem* out) {
  MgMgcoAuditDesc audit{};
  if (!readAuditDescriptor(r, t, &audit)) return false;
  // An empty audit is accepted and leaves the caller's item untouched.
  if (audit.num.val == 0) return true;
  const MgMgcoAuditItem& item = *audit.al[0];
  // Both counts matter: a single outer item of the individual audit type can itself hold a list of
  // several.
  if (audit.num.val > 1 || (item.type.val == MGT_AUDITITEM_TERMAUDIT && item.termAudit.num.val != 1))
    return r.notCarried(t, "service change information of more than one item");
  *out = item;
  return true;
}

bool writeServiceChangeInfo(Encoder& e, U8 id, const MgMgcoAuditItem& item) {
  if (item.type.val == MGT_AUDITITEM_TERMAUDIT && (!item.termAudit.num.pres || item.termAudit.num.val != 1))
    return e.refuse("service change information of more than one item");
  // Wraps the item in a list of one so that the general audit writer can be used. The list type
  // holds non-const pointers, hence the cast, and it lives on the stack only for the call below.
  MgMgcoAuditItem* items[] = {const_cast<MgMgcoAuditItem*>(&item)};
  MgMgcoAuditDesc audit{};
  audit.pres.pres = PRSNT_NODEF;
  audit.num = {PRSNT_NODEF, 1};
  audit.al = items;
  return writeAuditDescriptor(e, id, audit);
}

// The fields parameters and results share: serviceChangeAddress [1],
// serviceChangeVersion [2], serviceChangeProfile [3].
bool readAddressVersionProfile(Reader& r, Fields& f, MgMgcoMid* addr, TknU8* ver, MgMgcoSvcChgProf* prof) {
  // Call this after field [0] has been asked for and before [4]. opt() is false for an absent
  // field and also after a fault, so a true result here does not prove the reading sound; the
  // caller must still finish with done().
  Tlv x, alt;
  if (f.opt(1, &x) && !(r.inner(x, &alt) && readServiceChangeAddress(r, alt, addr))) return false;
  if (f.opt(2, &x) && !readTkn(r, x, ver, kMaxVersion)) return false;
  return !f.opt(3, &x) || readProfile(r, x, prof);
}

// Writes the fields in ascending tag order, as Fields expects them. The inner block ends the
// address wrapper before the version is written, which would otherwise land inside it.
bool writeAddressVersionProfile(Encoder& e, const MgMgcoMid& addr, const TknU8& ver, const MgMgcoSvcChgProf& prof) {
  if (addr.type.pres) {
    Scope w(e.w, ctxCons(1));
    if (!writeServiceChangeAddress(e, addr)) return false;
  }
  if (ver.pres) {
    if (ver.val > kMaxVersion) return e.refuse("version above 99");
    e.w.uint(ctx(2), ver.val);
  }
  return !prof.pres.pres || writeProfile(e, ctxCons(3), prof);
}

// An MgcIdToTry under its explicit tag, when there is one.
bool writeMgcId(Encoder& e, U8 id, const MgMgcoMid& mid) {
  if (!mid.type.pres) return true;
  Scope w(e.w, id);
  return writeMid(e, mid);
}

// ServiceChangeResParm { serviceChangeMgcId [0], serviceChangeAddress [1],
// serviceChangeVersion [2], serviceChangeProfile [3], timestamp [4] }
bool readResParm(Reader& r, const Tlv& t, MgMgcoSvcChgResPar* out) {
  // Every field is optional here, so an empty SEQUENCE is accepted and sets nothing but out->pres.
  Fields f(r, t);
  Tlv x, alt;
  if (f.opt(0, &x) && !(r.inner(x, &alt) && readMid(r, alt, &out->mgcId))) return false;
  if (!readAddressVersionProfile(r, f, &out->addr, &out->ver, &out->prof)) return false;
  if (f.opt(4, &x) && !readTimeNotation(r, x, &out->time)) return false;
  present(out->pres);
  return f.done();
}

bool writeResParm(Encoder& e, U8 id, const MgMgcoSvcChgResPar& p) {
  Scope s(e.w, id);
  return writeMgcId(e, ctxCons(0), p.mgcId) && writeAddressVersionProfile(e, p.addr, p.ver, p.prof) &&
         (!p.time.pres.pres || writeTimeNotation(e, ctxCons(4), p.time));
}

// Looks at the fields and not at p.pres, which readResParm sets even for an empty SEQUENCE. A
// field added to readResParm must be tested here too, or a result carrying only that field would
// be discarded.
bool emptyResParm(const MgMgcoSvcChgResPar& p) {
  return !p.mgcId.type.pres && !p.addr.type.pres && !p.ver.pres && !p.prof.pres.pres && !p.time.pres.pres;
}

}  // namespace

// ServiceChangeParm { serviceChangeMethod [0], serviceChangeAddress [1],
// serviceChangeVersion [2], serviceChangeProfile [3], serviceChangeReason
// [4], serviceChangeDelay [5], serviceChangeMgcId [6], timeStamp [7],
// nonStandardData [8], serviceChangeInfo [9] }; version 3's
// serviceChangeIncompleteFlag [10] is not carried.
bool readServiceChangeParm(Reader& r, const Tlv& t, MgMgcoSvcChgPar* out) {
  // Fields looks just one element ahead, so the tags must be asked for in ascending order. Asking
  // for [5] before [4] would miss a delay that is there and leave it over for done() to reject.
  Fields f(r, t);
  Tlv x, alt;
  if (!f.req(0, &x) || !readEnumTkn(r, x, kMaxMethod, &out->meth.type)) return false;
  present(out->meth.pres);
  if (!readAddressVersionProfile(r, f, &out->addr, &out->ver, &out->prof)) return false;
  if (!f.req(4, &x) || !readSingleString(r, x, &out->reason)) return false;
  // With no explicit bound, readTkn takes the largest value the delay token can hold, so a greater
  // one is a fault and is not truncated.
  if (f.opt(5, &x) && !readTkn(r, x, &out->delay)) return false;
  if (f.opt(6, &x) && !(r.inner(x, &alt) && readMid(r, alt, &out->mgcId))) return false;
  if (f.opt(7, &x) && !readTimeNotation(r, x, &out->time)) return false;
  if (f.opt(8, &x) && !readNonStandardData(r, x, &out->extn)) return false;
  if (f.opt(9, &x) &&
      !(r.needVersion2(x, v2only::kServiceChangeAudit) && readServiceChangeInfo(r, x, &out->auditItem)))
    return false;
  present(out->pres);
  return f.done();
}

// The method and the reason are required because readServiceChangeParm demands both. These checks
// run before the Scope opens.
bool writeServiceChangeParm(Encoder& e, U8 id, const MgMgcoSvcChgPar& p) {
  if (!p.meth.pres.pres || !p.meth.type.pres) return e.refuse("service change without a method");
  if (p.meth.type.val > kMaxMethod) return e.refuse("service change method with no binary form");
  if (!p.reason.pres) return e.refuse("service change without a reason");
  if (p.svcChgInComp.pres) return e.refuse("ServiceChangeIncomplete is version 3");
  Scope s(e.w, id);
  e.w.uint(ctx(0), p.meth.type.val);
  if (!writeAddressVersionProfile(e, p.addr, p.ver, p.prof)) return false;
  writeSingleString(e, ctxCons(4), p.reason);
  // Presence decides, not the value: a delay of 0 that is marked present is still written.
  if (p.delay.pres) e.w.uint(ctx(5), p.delay.val);
  if (!writeMgcId(e, ctxCons(6), p.mgcId)) return false;
  if (p.time.pres.pres && !writeTimeNotation(e, ctxCons(7), p.time)) return false;
  if (p.extn.pres.pres && !writeNonStandardData(e, ctxCons(8), p.extn)) return false;
  return !p.auditItem.type.pres ||
         (e.needVersion2(v2only::kServiceChangeAudit) && writeServiceChangeInfo(e, ctxCons(9), p.auditItem));
}

// ServiceChangeResult CHOICE { errorDescriptor [0], serviceChangeResParms
// [1] }, under its explicit tag. Parameters that say nothing are a reply
// without braces: no result in the records.
bool readServiceChangeResult(Reader& r, const Tlv& w, MgMgcoSvcChgRes* out) {
  Tlv t;
  if (!r.inner(w, &t)) return false;
  if (t.cls != kContext || t.tag > 1) return r.notCarried(t, "service change result the records do not carry");
  if (t.tag == 0) {
    present(out->type, static_cast<U8>(MGT_SVCCHGRES_ERR));
    return readErrorDescriptor(r, t, &out->u.err);
  }
  if (!readResParm(r, t, &out->u.parm)) return false;
  // Clearing the whole record also removes the presence mark readResParm set, and leaves type
  // absent, which writeServiceChangeResult turns back into an empty [1].
  if (emptyResParm(out->u.parm)) *out = MgMgcoSvcChgRes{};
  else present(out->type, static_cast<U8>(MGT_SVCCHGRES_PARM));
  return true;
}

bool writeServiceChangeResult(Encoder& e, U8 id, const MgMgcoSvcChgRes& res) {
  Scope s(e.w, id);
  if (!res.type.pres) {
    // The CHOICE must hold one alternative even when there is no result, so empty parameters stand
    // for it.
    Scope empty(e.w, ctxCons(1));
    return true;
  }
  if (res.type.val == MGT_SVCCHGRES_ERR) return writeErrorDescriptor(e, ctxCons(0), res.u.err);
  if (res.type.val != MGT_SVCCHGRES_PARM) return e.refuse("unknown service change result");
  return writeResParm(e, ctxCons(1), res.u.parm);
}

}  // namespace mgkit::codec::ber
