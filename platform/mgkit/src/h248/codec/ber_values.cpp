// Values in their text form inside octet strings, typed as bare text values
// are; parameter values with their relation, range or sublist.
#include "h248/codec/ber_values.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "h248/codec/text_syntax.h"

namespace mgkit::codec::ber {

namespace {

// extraInfo CHOICE alternatives and the Relation values.
enum : U32 { kRelation = 0, kRange = 1, kSublist = 2 };
// readParmValue uses the relation as an index into its table of record types, so these numbers and
// the order of that table must change together.
enum : U32 { kGreaterThan = 0, kSmallerThan = 1, kUnequalTo = 2 };

}  // namespace

// Division yields the last digit first, so the digits are gathered in rev and then turned round.
// Ten places hold the largest U32, 4294967295. No terminating zero is written; callers go by the
// returned count.
size_t decimalText(U32 v, char* out) {
  if (v < 10) {
    out[0] = static_cast<char>('0' + v);
    return 1;
  }
  char rev[10];
  size_t n = 0;
  do {
    rev[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v);
  for (size_t i = 0; i < n; ++i) out[i] = rev[n - 1 - i];
  return n;
}

// As text reads a bare value, but case counts: there is no quoting on this
// wire to tell a word from a string, and a value is typed only when it
// writes back as the same octets (writeValue), so "ON" or "0x1F" stay
// strings.
bool readValue(Reader& r, const U8* s, size_t n, MgMgcoValue* out) {
  const std::string_view octets(reinterpret_cast<const char*>(s), n);
  text::BareValue v = text::classifyBare(octets);
  // Turned into a Word, the value takes the string path below, which keeps its octets as they
  // came.
  if ((v.kind == text::BareValue::Hex || v.kind == text::BareValue::Bool) && text::hasUpperCase(octets))
    v.kind = text::BareValue::Word;
  switch (v.kind) {
    case text::BareValue::Uint:
      present(out->type, static_cast<U8>(MGT_VALUE_UINT32));
      present(out->u.uint, v.u);
      return true;
    case text::BareValue::Hex:
      present(out->type, static_cast<U8>(MGT_VALUE_HEX_UINT32));
      present(out->u.hexUint, v.u);
      return true;
    case text::BareValue::Sint:
      present(out->type, static_cast<U8>(MGT_VALUE_SINT32));
      present(out->u.sint, v.s);
      return true;
    case text::BareValue::Bool:
      present(out->type, static_cast<U8>(MGT_VALUE_BOOL));
      present(out->u.boolean, static_cast<U8>(v.u));
      return true;
    case text::BareValue::Word:
      break;
  }
  // The octets arrive without their Tlv, so the error position is worked out from s, which must
  // therefore point into the reader's own input.
  if (!text::isQuotable(octets)) return r.fail(kNotCarried, r.offsetOf(s), "string with no text form");
  present(out->type, static_cast<U8>(MGT_VALUE_OCTSTRXL));
  return setString(r, &out->u.osxl, s, n);
}

bool readQuotable(Reader& r, const Tlv& t, TknStrOSXL* out) {
  if (!readOctets(r, t, 0, 0xFFFF)) return false;
  if (!text::isQuotable(std::string_view(reinterpret_cast<const char*>(r.bytes(t)), t.len)))
    return r.notCarried(t, "string with no text form");
  return setString(r, out, r.bytes(t), t.len);
}

namespace {

// Appends "package/name", with '*' for a part that is ALL. A part it cannot write clears *ok, and
// nothing here sets it again, so the caller starts with true, looks once at the end and drops the
// unfinished text.
void appendName(std::string& s, const MgMgcoPkg& pkg, const MgMgcoName& name, bool* ok) {
  if (pkg.pkgType.pres && pkg.pkgType.val == MGT_PKG_ALL) s += '*';
  else if (pkg.pkgType.pres && pkg.pkgType.val == MGT_PKG_UNKNOWN && pkg.name.pres && pkg.name.val)
    s.append(reinterpret_cast<const char*>(pkg.name.val), pkg.name.len);
  else *ok = false;
  s += '/';
  if (name.type.pres && name.type.val == MGT_NAME_ALL) s += '*';
  else if (name.type.pres && name.type.val == MGT_NAME_UNKNOWN && name.u.name.pres && name.u.name.val)
    s.append(reinterpret_cast<const char*>(name.u.name.val), name.u.name.len);
  else *ok = false;
}

// Same use of *ok as appendName. A name with a domain becomes "name@domain" here, although
// writeTermId refuses one: a value is free text, not a binary id.
void appendTermId(std::string& s, const MgMgcoTermId& t, bool* ok) {
  if (!t.type.pres) *ok = false;
  else if (t.type.val == MGT_TERMID_ROOT) s += "ROOT";
  else if (t.type.val == MGT_TERMID_ALL) s += '*';
  else if (t.type.val == MGT_TERMID_CHOOSE) s += '$';
  else if (t.type.val == MGT_TERMID_OTHER && t.name.loc.pres && t.name.loc.val) {
    s.append(reinterpret_cast<const char*>(t.name.loc.val), t.name.loc.len);
    if (t.name.dom.pres && t.name.dom.val) {
      s += '@';
      s.append(reinterpret_cast<const char*>(t.name.dom.val), t.name.dom.len);
    }
  } else *ok = false;
}

}  // namespace

bool writeValue(Encoder& e, U8 id, const MgMgcoValue& v) {
  char num[16];
  // The four number cases set n and share the write at the end; the other cases write or refuse
  // and return on their own.
  int n = -1;
  if (!v.type.pres) return e.refuse("value without a type");
  switch (v.type.val) {
    case MGT_VALUE_UINT32:
      n = static_cast<int>(decimalText(v.u.uint.val, num));
      break;
    case MGT_VALUE_HEX_UINT32:
      // Lower-case digits without leading zeros, so 31 is "0x1f", which readValue types as hex;
      // with capitals it would stay a string.
      n = std::snprintf(num, sizeof num, "0x%x", static_cast<unsigned>(v.u.hexUint.val));
      break;
    case MGT_VALUE_HEX_SINT32:
      // The bits are written as unsigned, so -1 is "0xffffffff". readValue has no case for this
      // type, so it does not come back as one.
      n = std::snprintf(num, sizeof num, "0x%x", static_cast<unsigned>(v.u.hexSint.val));
      break;
    case MGT_VALUE_SINT32:
      // A value that is not negative reads back as a UINT32; zero keeps its
      // sign so that "-0" stays what it was.
      num[0] = '-';
      // A positive value overwrites the sign: 5 gives "5". Otherwise the digits follow it.
      // Negating as U32 also works for the lowest value, where signed negation would overflow:
      // -2147483648 gives 2147483648, and n is 11.
      n = v.u.sint.val > 0 ? static_cast<int>(decimalText(static_cast<U32>(v.u.sint.val), num))
                           : 1 + static_cast<int>(decimalText(0u - static_cast<U32>(v.u.sint.val), num + 1));
      break;
    case MGT_VALUE_BOOL:
      e.w.octets(id, v.u.boolean.val ? "on" : "off", v.u.boolean.val ? 2 : 3);
      return true;
    case MGT_VALUE_OCTSTRXL:
      e.w.string(id, v.u.osxl);
      return true;
    // These are written as composed text. readValue never returns either type, so the value comes
    // back as some other one.
    case MGT_VALUE_SIGNAME:
    case MGT_VALUE_TERMID: {
      std::string s;
      bool ok = true;
      if (v.type.val == MGT_VALUE_SIGNAME) appendName(s, v.u.sigName.pkg, v.u.sigName.name, &ok);
      else appendTermId(s, v.u.termId, &ok);
      if (!ok) return e.refuse("value has no text form");
      e.w.octets(id, s.data(), s.size());
      return true;
    }
    default:
      return e.refuse("value of a type with no binary form");
  }
  e.w.octets(id, num, static_cast<size_t>(n));
  return true;
}

namespace {

bool readValues(Reader& r, const Tlv& t, MgMgcoValLst* out) {
  return readList(r, t, &out->num, &out->vals, IfEmpty::NotCarried, [](Reader& rr, const Tlv& x, MgMgcoValue* v) {
    return expectOctetString(rr, x) && readValue(rr, rr.bytes(x), x.len, v);
  });
}

// Counts before reading, so that a list of two is an error and not silently cut to its first
// value.
bool readOneValue(Reader& r, const Tlv& t, MgMgcoValue* out) {
  size_t n = 0;
  if (!r.count(t, &n)) return false;
  if (n != 1) return r.failAt(t, "one value expected");
  Items items(r, t);
  Tlv x;
  return items.next(&x) && expectOctetString(r, x) && readValue(r, r.bytes(x), x.len, out);
}

void setType(MgMgcoParmValue* out, U8 type) { present(out->type, type); }

}  // namespace

// Opens extraInfo first, then picks the record type from it and the number of values. Without
// extraInfo, one value is EQ and two are OR; two with range TRUE are a RANGE; any number with
// sublist TRUE is AND.
bool readParmValue(Reader& r, const Tlv& values, const Tlv* extraInfo, MgMgcoParmValue* out) {
  size_t n = 0;
  if (!r.count(values, &n)) return false;
  // An empty list means CHOOSE on the wire, so it cannot be passed on as a list of no values.
  if (n == 0) return r.notCarried(values, "empty value list (CHOOSE)");
  U32 relation = 0;
  bool flag = false;
  Tlv extra;
  if (extraInfo) {
    // extraInfo wraps the chosen alternative, and the tag inside tells which one it is. If the
    // reader has already failed, its first error is left as it is.
    if (!r.inner(*extraInfo, &extra) || extra.cls != kContext) return r.ok() ? r.failAt(*extraInfo, "bad extraInfo") : false;
    if (extra.tag == kRelation) {
      if (!readEnum(r, extra, kUnequalTo, &relation)) return false;
    } else if (extra.tag == kRange || extra.tag == kSublist) {
      if (!readBool(r, extra, &flag)) return false;
    } else {
      return r.notCarried(extra, "extraInfo the records do not carry");
    }
  }
  if (extraInfo && extra.tag == kRelation) {
    if (n != 1) return r.failAt(extra, "relation with more than one value");
    // Indexed by the relation read above; the limit kUnequalTo given to readEnum keeps it within
    // these three entries.
    static constexpr U8 kTypes[] = {MGT_PARMVAL_GT, MGT_PARMVAL_LT, MGT_PARMVAL_NE};
    setType(out, kTypes[relation]);
    return readOneValue(r, values, &out->u.gt);  // gt, lt and ne share their place
  }
  // A range of FALSE is treated as if there were no extraInfo, and falls through to the plain
  // cases at the end.
  if (extraInfo && extra.tag == kRange && flag) {
    if (n != 2) return r.failAt(extra, "range without two values");
    setType(out, MGT_PARMVAL_RANGE);
    present(out->u.range.pres);
    Items items(r, values);
    Tlv lo, up;
    // The order of this chain matters: items come in wire order, the lower bound first, and the
    // first failure stops it.
    return items.next(&lo) && expectOctetString(r, lo) &&
           readValue(r, r.bytes(lo), lo.len, &out->u.range.low) && items.next(&up) &&
           expectOctetString(r, up) && readValue(r, r.bytes(up), up.len, &out->u.range.up);
  }
  if (extraInfo && extra.tag == kSublist && flag) {
    setType(out, MGT_PARMVAL_AND);
    return readValues(r, values, &out->u.andLst);
  }
  // One value is "="; with sublist FALSE, as the encoder writes "{a}", a
  // list of alternatives all the same.
  if (n == 1 && !(extraInfo && extra.tag == kSublist)) {
    setType(out, MGT_PARMVAL_EQ);
    return readOneValue(r, values, &out->u.eq);
  }
  setType(out, MGT_PARMVAL_OR);
  return readValues(r, values, &out->u.orLst);
}

namespace {

bool writeValues(Encoder& e, U8 id, const MgMgcoValLst& l) {
  // An empty list would read as CHOOSE at the other end (see readParmValue), so it is never
  // written.
  if (!l.num.pres || l.num.val == 0 || !l.vals) return e.refuse("empty value list");
  Scope s(e.w, id);
  // If writeValue itself refuses, its own text stands, because Encoder::fail keeps the first
  // error. "value missing" is reported just for a null entry.
  for (U32 i = 0; i < l.num.val; ++i)
    if (!l.vals[i] || !writeValue(e, kOctetStringId, *l.vals[i])) return e.refuse("value missing");
  return true;
}

// Writes the wrapper that readParmValue opens with inner(): extraTag outside, the alternative's
// context tag inside. A relation is an enum; range and sublist are booleans.
void writeExtra(Encoder& e, U8 extraTag, U8 alternative, U32 value, bool isEnum) {
  Scope s(e.w, extraTag);
  if (isEnum) e.w.uint(ctx(alternative), value);
  else e.w.boolean(ctx(alternative), value != 0);
}

}  // namespace

bool writeParmValue(Encoder& e, U8 valueTag, U8 extraTag, const MgMgcoParmValue& v) {
  if (!v.type.pres) return e.refuse("parameter value missing");
  switch (v.type.val) {
    case MGT_PARMVAL_EQ:
    case MGT_PARMVAL_GT:
    case MGT_PARMVAL_LT:
    case MGT_PARMVAL_NE: {
      {
        // The block closes the value list before writeExtra runs; without it extraInfo would end
        // up inside the list.
        Scope s(e.w, valueTag);
        // The four kinds with a single value share one place in the record, so eq reads whichever
        // was set.
        if (!writeValue(e, kOctetStringId, v.u.eq)) return false;
      }
      // Indexed by the record type, so EQ, GT, LT and NE must be numbered 0 to 3 in this order.
      // EQ's entry is a filler: it writes no extraInfo, and one bare value reads back as EQ.
      static constexpr U32 kRelations[] = {0, kGreaterThan, kSmallerThan, kUnequalTo};
      if (v.type.val != MGT_PARMVAL_EQ) writeExtra(e, extraTag, kRelation, kRelations[v.type.val], true);
      return true;
    }
    case MGT_PARMVAL_AND:
      if (!writeValues(e, valueTag, v.u.andLst)) return false;
      // Needed for each AND list: without sublist TRUE the values would read back as OR, or as EQ
      // if there is one.
      writeExtra(e, extraTag, kSublist, 1, false);
      return true;
    case MGT_PARMVAL_OR:
      // The sublist FALSE after the values matters for a list of one, which would otherwise read
      // back as EQ.
      if (!writeValues(e, valueTag, v.u.orLst)) return false;
      // megaco marks an alternative list so; a reader takes it either way.
      writeExtra(e, extraTag, kSublist, 0, false);
      return true;
    case MGT_PARMVAL_RANGE: {
      {
        // Lower bound first, as readParmValue takes them by position. The block again ends the
        // list before extraInfo.
        Scope s(e.w, valueTag);
        if (!writeValue(e, kOctetStringId, v.u.range.low) || !writeValue(e, kOctetStringId, v.u.range.up))
          return false;
      }
      writeExtra(e, extraTag, kRange, 1, false);
      return true;
    }
  }
  return e.refuse("parameter value of an unknown type");
}

bool readValueList(Reader& r, const Tlv& t, MgMgcoValLst* out) { return readValues(r, t, out); }

bool writeValueList(Encoder& e, U8 id, const MgMgcoValLst& v) { return writeValues(e, id, v); }

bool readSingleString(Reader& r, const Tlv& t, TknStrOSXL* out) {
  size_t n = 0;
  if (!r.count(t, &n)) return false;
  // The record holds one string, so any other count is an error and not cut down.
  if (n != 1) return r.failAt(t, "one value expected");
  Items items(r, t);
  Tlv x;
  return items.next(&x) && expectOctetString(r, x) && readQuotable(r, x, out);
}

void writeSingleString(Encoder& e, U8 id, const TknStrOSXL& s) {
  Scope v(e.w, id);
  e.w.string(kOctetStringId, s);
}

bool readPropertyParm(Reader& r, const Tlv& t, MgMgcoPropParm* out) {
  Fields f(r, t);
  Tlv name, value, extra;
  if (!f.req(0, &name) || !readPkgdName(r, name, ItemKind::Property, &out->pkg, &out->name)) return false;
  if (!f.req(1, &value)) return false;
  // A false from opt() can mean an absent field or a failed read, so r.ok() is asked before the
  // value is read as one without extraInfo.
  const bool hasExtra = f.opt(2, &extra);
  return r.ok() && readParmValue(r, value, hasExtra ? &extra : nullptr, &out->val) && f.done();
}

bool writePropertyParm(Encoder& e, U8 id, const MgMgcoPropParm& p) {
  Scope s(e.w, id);
  // Fields 0, 1 and 2 as readPropertyParm expects them; field 2 is left out when writeParmValue
  // has no extraInfo to write.
  return writePkgdName(e, ctx(0), ItemKind::Property, p.pkg, p.name) &&
         writeParmValue(e, ctxCons(1), ctxCons(2), p.val);
}

bool readPropertyParms(Reader& r, const Tlv& t, MgMgcoPropParmLst* out) {
  // Unlike a value list, this one may be empty and then gives a count of zero.
  return readList(r, t, &out->num, &out->parms, IfEmpty::Zero, [](Reader& rr, const Tlv& x, MgMgcoPropParm* p) {
    return expect(rr, x, kTagSequence, true) && readPropertyParm(rr, x, p);
  });
}

bool writePropertyParms(Encoder& e, U8 id, const MgMgcoPropParmLst& l) {
  Scope s(e.w, id);
  // Without a count the loop does not run and an empty sequence is written, which
  // readPropertyParms accepts. As in writeValues, an earlier refusal keeps its own text.
  for (U32 i = 0; l.num.pres && i < l.num.val; ++i)
    if (!l.parms || !l.parms[i] || !writePropertyParm(e, kSequenceId, *l.parms[i])) return e.refuse("property missing");
  return true;
}

// Same layout as a PropertyParm, but the name is looked up among the parameters of item instead of
// a package's properties.
bool readItemParm(Reader& r, const Tlv& t, const PackageItem* item, MgMgcoEvtOther* out) {
  Fields f(r, t);
  Tlv name, value, extra;
  if (!f.req(0, &name) || !readParamName(r, name, item, &out->name) || !f.req(1, &value)) return false;
  const bool hasExtra = f.opt(2, &extra);
  return r.ok() && readParmValue(r, value, hasExtra ? &extra : nullptr, &out->val) && f.done();
}

bool writeItemParm(Encoder& e, const PackageItem* item, const MgMgcoEvtOther& p) {
  // Written as a plain SEQUENCE, the form of a list element, so the caller gives no tag and must
  // have opened the list around it.
  Scope s(e.w, kSequenceId);
  return writeParamName(e, ctx(0), item, p.name) && writeParmValue(e, ctxCons(1), ctxCons(2), p.val);
}

}  // namespace mgkit::codec::ber
