// PkgdName and Name octets to the records' names and back.
#include "h248/codec/ber_names.h"

#include <cstring>

namespace mgkit::codec::ber {

namespace {

// Translates the two-octet ids of packages, items, parameters and digit maps into record names and
// back. Readers check the length, look the id up in the package tables, and store its text, or the
// number when no table has it. Writers go the other way: a number goes out as it is, a text must
// be found in a table, and the octets are written only once every part is resolved. The item found
// by a PkgdName call is handed on to the parameter calls, whose ids mean something only within it.
U16 id16(const U8* b) { return static_cast<U16>(b[0] << 8 | b[1]); }

// High octet first, the order id16 reads.
void put16(U8* b, U16 v) {
  b[0] = static_cast<U8>(v >> 8);
  b[1] = static_cast<U8>(v);
}

// MGT_NAME_UNKNOWN is the type of a name held as text, even one the tables know; nameNumber uses
// MGT_NAME_KNOWN for a bare number.
bool nameText(Reader& r, MgMgcoName* name, std::string_view text) {
  present(name->type, static_cast<U8>(MGT_NAME_UNKNOWN));
  return setString(r, &name->u.name, reinterpret_cast<const U8*>(text.data()), text.size());
}

void nameNumber(MgMgcoName* name, U16 id) {
  present(name->type, static_cast<U8>(MGT_NAME_KNOWN));
  present(name->u.id, id);
}

// These three tests exclude each other by type. A name that passes none of them, such as one
// marked as text with a null pointer, is refused by the writers.
bool isAll(const MgMgcoName& n) { return n.type.pres && n.type.val == MGT_NAME_ALL; }
bool byNumber(const MgMgcoName& n) { return n.type.pres && n.type.val == MGT_NAME_KNOWN && n.u.id.pres; }
bool byName(const MgMgcoName& n) {
  return n.type.pres && n.type.val == MGT_NAME_UNKNOWN && n.u.name.pres && n.u.name.val;
}

// The package's table entry, however the records name it; null when none.
const Package* tablePackage(const MgMgcoPkg& pkg) {
  // A package marked as known is looked up by id alone; its name is not tried when the id is
  // absent.
  if (pkg.pkgType.pres && pkg.pkgType.val == MGT_PKG_KNOWN) return pkg.id.pres ? findPackage(pkg.id.val) : nullptr;
  if (pkg.name.pres && pkg.name.val) return findPackage(pkg.name.val, pkg.name.len);
  return nullptr;
}

}  // namespace

bool readPkgdName(Reader& r, const Tlv& t, ItemKind kind, MgMgcoPkg* pkg, MgMgcoName* name,
                  const PackageItem** item) {
  // Cleared first, so that a wildcard, an unknown id or a failure leaves the caller with null and
  // not an old item.
  if (item) *item = nullptr;
  // Exactly four octets, which the two id16 calls below rely on.
  if (!readOctets(r, t, 4, 4)) return false;
  const U16 pkgId = id16(r.bytes(t));
  const U16 itemId = id16(r.bytes(t) + 2);
  if (pkgId == kWildcardId) {
    // A wildcard package goes only with a wildcard item.
    if (itemId != kWildcardId) return r.failAt(t, "package wildcard with a named item");
    present(pkg->pkgType, static_cast<U8>(MGT_PKG_ALL));
    present(name->type, static_cast<U8>(MGT_NAME_ALL));
    return true;
  }
  const Package* def = findPackage(pkgId);
  if (def) {
    // As with names, the type called unknown carries text and the known one carries a number.
    present(pkg->pkgType, static_cast<U8>(MGT_PKG_UNKNOWN));
    if (!setString(r, &pkg->name, reinterpret_cast<const U8*>(def->name.data()), def->name.size())) return false;
  } else {
    present(pkg->pkgType, static_cast<U8>(MGT_PKG_KNOWN));
    pkg->valType = MGT_NAME_PKG;
    present(pkg->id, pkgId);
  }
  if (itemId == kWildcardId) {
    present(name->type, static_cast<U8>(MGT_NAME_ALL));
    return true;
  }
  // An item can be looked up only in a known package. A known package with an unknown item gives a
  // package in text and an item as a number.
  const PackageItem* it = def ? findItem(*def, kind, itemId) : nullptr;
  if (!it) {
    nameNumber(name, itemId);
    return true;
  }
  if (item) *item = it;
  return nameText(r, name, it->name);
}

bool writePkgdName(Encoder& e, U8 id, ItemKind kind, const MgMgcoPkg& pkg, const MgMgcoName& name,
                   const PackageItem** item) {
  if (item) *item = nullptr;
  // Filled in two halves and written at the end, so a refusal on the way writes nothing.
  U8 b[4];
  if (pkg.pkgType.pres && pkg.pkgType.val == MGT_PKG_ALL) {
    if (!isAll(name)) return e.refuse("package wildcard with a named item");
    put16(b, kWildcardId);
    put16(b + 2, kWildcardId);
    e.w.octets(id, b, 4);
    return true;
  }
  const Package* def = tablePackage(pkg);
  // A numeric package id goes out even if no table has it, so ids that readPkgdName left as
  // numbers can be written again.
  if (pkg.pkgType.pres && pkg.pkgType.val == MGT_PKG_KNOWN && pkg.valType == MGT_NAME_PKG && pkg.id.pres)
    put16(b, pkg.id.val);
  else if (def)
    put16(b, def->id);
  else
    return e.refuse("package without a binary id");
  if (isAll(name)) {
    put16(b + 2, kWildcardId);
  } else if (byNumber(name)) {
    put16(b + 2, name.u.id.val);
    // The number is already written to b; the lookup only serves the caller, who gets null if the
    // table lacks the item.
    if (item && def) *item = findItem(*def, kind, name.u.id.val);
  } else if (byName(name)) {
    // A text needs the package's table, so a named item in a package the tables lack is refused.
    const PackageItem* it = def ? findItem(*def, kind, name.u.name.val, name.u.name.len) : nullptr;
    if (!it) return e.refuse("item without a binary id");
    put16(b + 2, it->id);
    if (item) *item = it;
  } else {
    return e.refuse("item name missing");
  }
  e.w.octets(id, b, 4);
  return true;
}

bool readParamName(Reader& r, const Tlv& t, const PackageItem* item, MgMgcoName* name) {
  if (!readOctets(r, t, 2, 2)) return false;
  const U16 paramId = id16(r.bytes(t));
  // With no item there is no table to search, and the parameter stays a number.
  const PackageParam* p = item ? findParam(*item, paramId) : nullptr;
  if (!p) {
    nameNumber(name, paramId);
    return true;
  }
  return nameText(r, name, p->name);
}

bool writeParamName(Encoder& e, U8 id, const PackageItem* item, const MgMgcoName& name) {
  U8 b[2];
  if (byNumber(name)) {
    put16(b, name.u.id.val);
  } else if (byName(name)) {
    // A text name therefore needs the item that writePkgdName found; a number passes without it.
    const PackageParam* p = item ? findParam(*item, name.u.name.val, name.u.name.len) : nullptr;
    if (!p) return e.refuse("parameter without a binary id");
    put16(b, p->id);
  } else {
    return e.refuse("parameter name missing");
  }
  e.w.octets(id, b, 2);
  return true;
}

bool readPackageName(Reader& r, const Tlv& t, MgMgcoName* name) {
  if (!readOctets(r, t, 2, 2)) return false;
  const U16 pkgId = id16(r.bytes(t));
  const Package* def = findPackage(pkgId);
  // An unknown package is kept as a number, which writePackageName takes back unchanged.
  if (!def) {
    nameNumber(name, pkgId);
    return true;
  }
  return nameText(r, name, def->name);
}

bool writePackageName(Encoder& e, U8 id, const MgMgcoName& name) {
  U8 b[2];
  if (byNumber(name)) {
    put16(b, name.u.id.val);
  } else if (byName(name)) {
    // Only the table can turn a text into an id, so an unlisted package name is refused.
    const Package* def = findPackage(name.u.name.val, name.u.name.len);
    if (!def) return e.refuse("package without a binary id");
    put16(b, def->id);
  } else {
    return e.refuse("package name missing");
  }
  e.w.octets(id, b, 2);
  return true;
}

namespace {

constexpr char kDialPlan[] = "dialplan";
constexpr size_t kDialPlanLen = sizeof kDialPlan - 1;

}  // namespace

bool readDigitMapName(Reader& r, const Tlv& t, MgMgcoName* name) {
  if (!readOctets(r, t, 2, 2)) return false;
  const U8* b = r.bytes(t);
  // Each octet is a digit's value, not its character: 01 07 is dialplan17, while 0A 00 stays the
  // number 2560.
  if (b[0] > 9 || b[1] > 9) {
    nameNumber(name, id16(b));
    return true;
  }
  const char text[] = {'d', 'i', 'a', 'l', 'p', 'l', 'a', 'n', static_cast<char>('0' + b[0]),
                       static_cast<char>('0' + b[1])};
  // The array has no terminator, so the view is given its size of 10.
  return nameText(r, name, std::string_view(text, sizeof text));
}

bool writeDigitMapName(Encoder& e, U8 id, const MgMgcoName& name) {
  U8 b[2];
  // A number is written as it stands; 0x0107 would be read back as the text dialplan17.
  if (byNumber(name)) {
    put16(b, name.u.id.val);
  } else if (byName(name)) {
    const TknStrOSXL& n = name.u.name;
    // The length test comes first and makes the reads of n.val[8] and n.val[9] valid.
    if (n.len != kDialPlanLen + 2 || !sameName(n.val, kDialPlanLen, kDialPlan) || n.val[8] < '0' ||
        n.val[8] > '9' || n.val[9] < '0' || n.val[9] > '9')
      return e.refuse("digit map name not of the form dialplanNN");
    // Back to digit values: the characters 1 and 7 go out as 01 07.
    b[0] = static_cast<U8>(n.val[8] - '0');
    b[1] = static_cast<U8>(n.val[9] - '0');
  } else {
    return e.refuse("digit map name missing");
  }
  e.w.octets(id, b, 2);
  return true;
}

}  // namespace mgkit::codec::ber
