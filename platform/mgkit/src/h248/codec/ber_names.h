// Names on the binary wire: a PkgdName is two octets of package id and two
// of item id, a Name two octets. The records carry names as text; the ids
// of the packages of package_names.h turn into their names and back, and
// an id that no table names stays a number in the records (MGT_PKG_KNOWN
// with MGT_NAME_PKG, name type 2), as RECORDS.md says.
#pragma once

#include "h248/codec/ber_reader.h"
#include "h248/codec/ber_writer.h"
#include "h248/codec/package_names.h"

namespace mgkit::codec::ber {

// A PkgdName in a place that names items of this kind. *item is the
// table's item when both ids are known (for the names of its parameters),
// null otherwise.
bool readPkgdName(Reader& r, const Tlv& t, ItemKind kind, MgMgcoPkg* pkg, MgMgcoName* name,
                  const PackageItem** item = nullptr);
bool writePkgdName(Encoder& e, U8 id, ItemKind kind, const MgMgcoPkg& pkg, const MgMgcoName& name,
                   const PackageItem** item = nullptr);
inline bool readPkgdName(Reader& r, const Tlv& t, ItemKind kind, MgMgcoSigName* n) {
  return readPkgdName(r, t, kind, &n->pkg, &n->name);
}
inline bool writePkgdName(Encoder& e, U8 id, ItemKind kind, const MgMgcoSigName& n) {
  return writePkgdName(e, id, kind, n.pkg, n.name);
}

// The name of a parameter of an event or signal (item may be null).
bool readParamName(Reader& r, const Tlv& t, const PackageItem* item, MgMgcoName* name);
bool writeParamName(Encoder& e, U8 id, const PackageItem* item, const MgMgcoName& name);

// A package name alone (Packages descriptor).
bool readPackageName(Reader& r, const Tlv& t, MgMgcoName* name);
bool writePackageName(Encoder& e, U8 id, const MgMgcoName& name);

// A digit map name: "dialplan" and two decimal digits, one per octet (the
// form megaco gives these names); any other value stays a number.
bool readDigitMapName(Reader& r, const Tlv& t, MgMgcoName* name);
bool writeDigitMapName(Encoder& e, U8 id, const MgMgcoName& name);

}  // namespace mgkit::codec::ber
