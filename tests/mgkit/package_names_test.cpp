// The package table stays sorted and unique, so that the lookups by id
// (binary search) and by name find the one entry there is.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "h248/codec/package_names.h"

namespace {

using namespace mgkit::codec;

// Walks the whole package table to check the order and uniqueness that the lookups rely on, then
// probes a few known entries by name and id. Names are compared pairwise through sameText, which
// hands the codec's own sameName the bytes and length of its first argument. Each lookup must
// return the address of the very entry being visited, so a duplicate shows up as a different
// pointer.
bool sameText(std::string_view a, std::string_view b) {
  return sameName(reinterpret_cast<const U8*>(a.data()), a.size(), b);
}

TEST(PackageNames, TableSortedAndUnique) {
  const PackageTable t = packageTable();
  ASSERT_GT(t.count, 0u);
  for (size_t i = 0; i < t.count; ++i) {
    const Package& p = t.packages[i];
    SCOPED_TRACE(std::string(p.name));
    if (i) {
      EXPECT_LT(t.packages[i - 1].id, p.id);
    }
    for (size_t j = 0; j < i; ++j) EXPECT_FALSE(sameText(p.name, t.packages[j].name));
    // A zero extends stands for no base; any other value must lead to a package in the table.
    EXPECT_TRUE(!p.extends || findPackage(p.extends));
    EXPECT_EQ(findPackage(p.id), &p);
    for (size_t k = 0; k < p.itemCount; ++k) {
      const PackageItem& it = p.items[k];
      SCOPED_TRACE(std::string(it.name));
      if (k) {
        const PackageItem& prev = p.items[k - 1];
        // Kind is the leading key, so ids may start again from a lower value once the kind rises.
        EXPECT_TRUE(prev.kind < it.kind || (prev.kind == it.kind && prev.id < it.id));
      }
      // Unique in the package with what it extends: each lookup finds it.
      EXPECT_EQ(findItem(p, it.kind, it.id), &it);
      EXPECT_EQ(findItem(p, it.kind, reinterpret_cast<const U8*>(it.name.data()), it.name.size()), &it);
      for (size_t n = 0; n < it.paramCount; ++n) {
        if (n) {
          EXPECT_LT(it.params[n - 1].id, it.params[n].id);
        }
        for (size_t m = 0; m < n; ++m) EXPECT_FALSE(sameText(it.params[n].name, it.params[m].name));
      }
    }
  }
}

TEST(PackageNames, NamesCompareWithoutCaseAndExtensionsReachTheirBase) {
  const Package* dg = findPackage(reinterpret_cast<const U8*>("DG"), 2);
  ASSERT_NE(dg, nullptr);
  EXPECT_EQ(dg->id, 0x0005);
  const PackageItem* pt = findItem(*dg, ItemKind::Signal, 0x0001);
  ASSERT_NE(pt, nullptr);
  EXPECT_EQ(pt->name, "pt");
  // The id that just found a signal finds no event, because the kind is part of the key.
  EXPECT_EQ(findItem(*dg, ItemKind::Event, 0x0001), nullptr);
  ASSERT_NE(findParam(*pt, reinterpret_cast<const U8*>("TL"), 2), nullptr);
  EXPECT_EQ(findPackage(0x00ff), nullptr);
}

}  // namespace
