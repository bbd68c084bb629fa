// Audit descriptors (tokens and, in version 2, individual audits), what an
// audit returns, statistics and packages descriptors.
#include "h248/codec/ber_constructs.h"
#include "h248/codec/ber_names.h"
#include "h248/codec/ber_values.h"
#include "h248/codec/version_rules.h"

namespace mgkit::codec::ber {

namespace {

// auditToken bit i names the descriptor kTokenTypes[i].
constexpr U8 kTokenTypes[] = {MGT_MUXDESC,     MGT_MODEMDESC, MGT_MEDIADESC,  MGT_REQEVTDESC, MGT_SIGNALSDESC,
                              MGT_DIGMAPDESC, MGT_STATSDESC, MGT_OBSEVTDESC, MGT_PKGSDESC,   MGT_EVBUFDESC};
// The entries are single bytes, so sizeof is their number, 10, and the valid bits are 0 to 9. A
// longer table widens what readAuditDescriptor accepts and loops over.
constexpr unsigned kTokenBits = sizeof kTokenTypes;
constexpr U32 kMaxPackageVersion = 99;

// The reverse of kTokenTypes: MGT_MEDIADESC gives 2. A type outside the table, such as
// MGT_ERRDESC, gives -1, which the caller must test before it shifts by the result.
int tokenBit(U8 type) {
  for (unsigned i = 0; i < kTokenBits; ++i)
    if (kTokenTypes[i] == type) return static_cast<int>(i);
  return -1;
}

}  // namespace

// AuditDescriptor { auditToken [0] BIT STRING, auditPropertyToken [1]
// SEQUENCE OF IndAuditParameter }: one item per token in bit order, then
// one termination-audit item with every individual audit.
bool readAuditDescriptor(Reader& r, const Tlv& t, MgMgcoAuditDesc* out) {
  // Works in two passes, since the array is allocated at its full size: count the items, then fill
  // them. Tokens with bits 0 and 2 set and two individual audits give n = 1 + 2 = 3: al[0] is the
  // mux descriptor, al[1] media, and al[2] holds both individual audits.
  Fields f(r, t);
  Tlv tokens, props;
  U32 bits = 0;
  if (f.opt(0, &tokens) && !readBits(r, tokens, kTokenBits, &bits)) return false;
  const bool hasProps = f.opt(1, &props);
  if (!f.done() || (hasProps && !r.needVersion2(props, v2only::kIndividualAudit))) return false;
  size_t nprops = 0;
  if (hasProps && !r.count(props, &nprops)) return false;
  // However many individual audits there are, they share one item. An empty auditPropertyToken
  // counts 0 and adds none, as if it were absent.
  size_t n = nprops ? 1 : 0;
  for (unsigned i = 0; i < kTokenBits; ++i) n += (bits >> i) & 1;
  present(out->pres);
  // n is at most 11, ten tokens and one audit item, so the cast loses nothing.
  present(out->num, static_cast<U16>(n));
  // An audit descriptor that names nothing is valid: it is present with num 0 and no array.
  // readAuditReturn depends on this for emptyDescriptors.
  if (n == 0) return true;
  if (!(out->al = r.arena().elements<MgMgcoAuditItem>(n))) return r.noMemory(t.at);
  size_t k = 0;
  for (unsigned i = 0; i < kTokenBits; ++i)
    if ((bits >> i) & 1) present(out->al[k++]->type, kTokenTypes[i]);
  if (!nprops) return true;
  // k now equals the number of tokens, so al[k] is the last element, the one counted for nprops.
  present(out->al[k]->type, static_cast<U8>(MGT_AUDITITEM_TERMAUDIT));
  return readIndAuditParameters(r, props, &out->al[k]->termAudit);
}

bool writeAuditDescriptor(Encoder& e, U8 id, const MgMgcoAuditDesc& d) {
  U32 bits = 0;
  size_t nprops = 0;
  // This first pass checks the items and gathers the bits and the number of audit parameters;
  // nothing is written until it has ended.
  for (U32 i = 0; d.num.pres && i < d.num.val; ++i) {
    const MgMgcoAuditItem* item = d.al ? d.al[i] : nullptr;
    if (!item || !item->type.pres) return e.refuse("audit item missing");
    if (item->type.val == MGT_AUDITITEM_TERMAUDIT) {
      // Summed over all termination-audit items, as their parameters go out together in the single
      // field [1].
      nprops += item->termAudit.num.pres ? item->termAudit.num.val : 0;
      continue;
    }
    const int bit = tokenBit(item->type.val);
    if (bit < 0) return e.refuse("audit item with no binary form");
    // Item order and duplicates do not survive: statistics, then mux, then statistics again gives
    // bits 0x41, which reads back as mux, then statistics.
    bits |= 1u << bit;
  }
  if (nprops && !e.needVersion2(v2only::kIndividualAudit)) return false;
  Scope s(e.w, id);
  if (bits) e.w.bits(ctx(0), bits);
  if (!nprops) return true;
  Scope props(e.w, ctxCons(1));
  // Items need no null test here: the first pass refused a missing one, and nprops above 0 means
  // d.num was present.
  for (U32 i = 0; i < d.num.val; ++i) {
    const MgMgcoIndAudTermAudit& ta = d.al[i]->termAudit;
    if (d.al[i]->type.val != MGT_AUDITITEM_TERMAUDIT) continue;
    for (U32 j = 0; ta.num.pres && j < ta.num.val; ++j)
      if (!ta.parms || !ta.parms[j] || !writeIndAuditParameter(e, *ta.parms[j])) return e.refuse("audit parameter missing");
  }
  return true;
}

// StatisticsDescriptor ::= SEQUENCE OF StatisticsParameter { statName [0],
// statValue [1] }
bool readStatisticsDescriptor(Reader& r, const Tlv& t, MgMgcoStatsDesc* out) {
  return readList(r, t, &out->num, &out->parms, IfEmpty::NotCarried, [](Reader& rr, const Tlv& x, MgMgcoStatsPar* p) {
    if (!expect(rr, x, kTagSequence, true)) return false;
    Fields f(rr, x);
    Tlv name, value;
    if (!f.req(0, &name) || !readPkgdName(rr, name, ItemKind::Statistic, &p->pkg, &p->name)) return false;
    // A statistic may come without a value; p->val is then left as it was, and the writer omits
    // field [1] when val.num is absent.
    if (f.opt(1, &value) && !readValueList(rr, value, &p->val)) return false;
    return f.done();
  });
}

bool writeStatisticsDescriptor(Encoder& e, U8 id, const MgMgcoStatsDesc& d) {
  return writeEach(e, id, d.num, d.parms, [&](const MgMgcoStatsPar& p) {
    Scope s(e.w, kSequenceId);
    return writePkgdName(e, ctx(0), ItemKind::Statistic, p.pkg, p.name) &&
           (!p.val.num.pres || writeValueList(e, ctxCons(1), p.val));
  });
}

// PackagesDescriptor ::= SEQUENCE OF PackagesItem { packageName [0],
// packageVersion [1] }
bool readPackagesDescriptor(Reader& r, const Tlv& t, MgMgcoPkgsDesc* out) {
  return readList(r, t, &out->num, &out->items, IfEmpty::NotCarried, [](Reader& rr, const Tlv& x, MgMgcoPkgsItem* p) {
    if (!expect(rr, x, kTagSequence, true)) return false;
    Fields f(rr, x);
    Tlv name, ver;
    present(p->pres);
    return f.req(0, &name) && readPackageName(rr, name, &p->name) && f.req(1, &ver) &&
           readTkn(rr, ver, &p->ver, kMaxPackageVersion) && f.done();
  });
}

bool writePackagesDescriptor(Encoder& e, U8 id, const MgMgcoPkgsDesc& d) {
  return writeEach(e, id, d.num, d.items, [&](const MgMgcoPkgsItem& p) {
    // Checked before the Scope opens, with the same limit the reader applies, so a version the
    // reader would turn down is not written.
    if (!p.ver.pres || p.ver.val > kMaxPackageVersion) return e.refuse("package without a version of 0 to 99");
    Scope s(e.w, kSequenceId);
    if (!writePackageName(e, ctx(0), p.name)) return false;
    e.w.uint(ctx(1), p.ver.val);
    return true;
  });
}

namespace {

// AuditReturnParameter CHOICE: alternative i is the descriptor whose
// MGT_*DESC value is i (error 0 ... packages 10, emptyDescriptors 11).
bool readAuditReturn(Reader& r, const Tlv& t, MgMgcoAudRetParm* p) {
  // Bounds the tag before it is narrowed to U8 and used as the type. Tags 0 to 10 each have a case
  // below, so only 11 gets past the switch.
  if (t.cls != kContext || t.tag > MGT_AUDITDESC) return r.notCarried(t, "audit return the records do not carry");
  present(p->type, static_cast<U8>(t.tag));
  switch (t.tag) {
    case MGT_ERRDESC: return readErrorDescriptor(r, t, &p->u.err);
    case MGT_MEDIADESC: return readMediaDescriptor(r, t, &p->u.media);
    case MGT_MODEMDESC: return readModemDescriptor(r, t, &p->u.modem);
    case MGT_MUXDESC: return readMuxDescriptor(r, t, &p->u.mux);
    case MGT_REQEVTDESC: return readEventsDescriptor(r, t, &p->u.evts);
    case MGT_EVBUFDESC: return readEventBufferDescriptor(r, t, &p->u.evBuf);
    case MGT_SIGNALSDESC: return readSignalsDescriptor(r, t, &p->u.sig);
    case MGT_DIGMAPDESC: return readDigitMapDescriptor(r, t, &p->u.dm);
    case MGT_OBSEVTDESC: return readObservedEventsDescriptor(r, t, &p->u.obs);
    case MGT_STATSDESC: return readStatisticsDescriptor(r, t, &p->u.stats);
    case MGT_PKGSDESC: return readPackagesDescriptor(r, t, &p->u.pkgs);
  }
  // emptyDescriptors: the records carry it only when it names nothing.
  MgMgcoAuditDesc audit{};
  // Read into a local record, as p has only its type to show for this alternative. An empty
  // descriptor gives num 0 and is accepted; one naming a single token gives 1 and is not carried.
  if (!readAuditDescriptor(r, t, &audit)) return false;
  return audit.num.val == 0 || r.notCarried(t, "audit item as an audit return parameter");
}

bool writeAuditReturn(Encoder& e, const MgMgcoAudRetParm& p) {
  if (!p.type.pres || p.type.val > MGT_AUDITDESC) return e.refuse("audit return parameter missing");
  // The type is at most 11 here, below the 31 where BER tags need more than one identifier octet,
  // so the identifier fits a U8.
  const U8 id = ctxCons(p.type.val);
  switch (p.type.val) {
    case MGT_ERRDESC: return writeErrorDescriptor(e, id, p.u.err);
    case MGT_MEDIADESC: return writeMediaDescriptor(e, id, p.u.media);
    case MGT_MODEMDESC: return writeModemDescriptor(e, id, p.u.modem);
    case MGT_MUXDESC: return writeMuxDescriptor(e, id, p.u.mux);
    case MGT_REQEVTDESC: return writeEventsDescriptor(e, id, p.u.evts);
    case MGT_EVBUFDESC: return writeEventBufferDescriptor(e, id, p.u.evBuf);
    case MGT_SIGNALSDESC: return writeSignalsDescriptor(e, id, p.u.sig);
    case MGT_DIGMAPDESC: return writeDigitMapDescriptor(e, id, p.u.dm);
    case MGT_OBSEVTDESC: return writeObservedEventsDescriptor(e, id, p.u.obs);
    case MGT_STATSDESC: return writeStatisticsDescriptor(e, id, p.u.stats);
    case MGT_PKGSDESC: return writePackagesDescriptor(e, id, p.u.pkgs);
  }
  // The Scope opens and closes with nothing between, which leaves an element with no contents;
  // readAuditReturn takes that back as type MGT_AUDITDESC.
  Scope s(e.w, id);  // emptyDescriptors naming nothing
  return true;
}

}  // namespace

// TerminationAudit ::= SEQUENCE OF AuditReturnParameter. Empty, it reads as
// none: text writes a reply with nothing to report without braces.
bool readTerminationAudit(Reader& r, const Tlv& t, MgMgcoTermAuditRes* out) {
  return readList(r, t, &out->num, &out->parms, IfEmpty::Absent, readAuditReturn);
}

bool writeTerminationAudit(Encoder& e, U8 id, const MgMgcoTermAuditRes& a) {
  // A parameter that cannot be written makes its callback return false; the descriptor writers
  // above report through the same result.
  return writeEach(e, id, a.num, a.parms, [&](const MgMgcoAudRetParm& p) { return writeAuditReturn(e, p); });
}

}  // namespace mgkit::codec::ber
