// The packages the binary encoding can name: H.248.1 Annex E, with the ids
// that stand for their names on the wire. A package that extends another
// names the other's items too. Names compare without regard to case.
#pragma once

#include <cstddef>
#include <string_view>

#include "mgkit/gen.h"

namespace mgkit::codec {

// What a PkgdName names; the place it stands in says which.
enum class ItemKind : U8 { Property, Event, Signal, Statistic };

struct PackageParam {
  U16 id;
  std::string_view name;
};

struct PackageItem {
  ItemKind kind;
  U16 id;
  std::string_view name;
  const PackageParam* params;  // sorted by id
  size_t paramCount;
};

struct Package {
  U16 id;
  std::string_view name;
  U16 version;
  U16 extends;               // id of the package it extends, 0 for none
  const PackageItem* items;  // sorted by kind, then id
  size_t itemCount;
};

// Package id 0 names the media stream properties of Annex C, and 0xFFFF a
// wildcard, in both package and item place.
constexpr U16 kAnnexCPackage = 0x0000;
constexpr U16 kWildcardId = 0xFFFF;

const Package* findPackage(U16 id);
const Package* findPackage(const U8* name, size_t len);
const PackageItem* findItem(const Package& pkg, ItemKind kind, U16 id);
const PackageItem* findItem(const Package& pkg, ItemKind kind, const U8* name, size_t len);
const PackageParam* findParam(const PackageItem& item, U16 id);
const PackageParam* findParam(const PackageItem& item, const U8* name, size_t len);

// The whole table, sorted by id, for its test.
struct PackageTable {
  const Package* packages;
  size_t count;
};
PackageTable packageTable();

// Names compare without regard to case.
bool sameName(const U8* a, size_t alen, std::string_view b);

}  // namespace mgkit::codec
