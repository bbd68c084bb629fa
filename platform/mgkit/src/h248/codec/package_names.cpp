// The Annex E packages and their ids, looked up by id (decoding) and by
// name (encoding). Tables are sorted by id; a test keeps them so.
#include "h248/codec/package_names.h"

#include <algorithm>
#include <iterator>

namespace mgkit::codec {

namespace {

using K = ItemKind;

// Expands to two initialisers, the array's address and its length, so that the count in a
// PackageItem follows the array when an entry is added. std::size needs a real array here; a
// pointer would not compile.
#define MGKIT_PARAMS(arr) arr, std::size(arr)
// The same pair, for the items and itemCount of a Package.
#define MGKIT_ITEMS(arr) arr, std::size(arr)

// ---- parameters ----
constexpr PackageParam kCauseParams[] = {{0x0001, "Generalcause"}, {0x0002, "Failurecause"}};
constexpr PackageParam kSignalCompletionParams[] = {{0x0001, "SigID"}, {0x0002, "Meth"}, {0x0003, "SLID"}};
constexpr PackageParam kPlayToneParams[] = {{0x0001, "tl"}, {0x0002, "ind"}};
// Ids may skip values (0x0002 is absent here), so an id is matched by comparison and cannot serve
// as an index.
constexpr PackageParam kStartToneParams[] = {{0x0001, "tl"}, {0x0003, "tid"}};
// Shared by etd and ltd of tonedet: a change here changes both events.
constexpr PackageParam kToneDurationParams[] = {{0x0001, "tl"}, {0x0002, "dur"}, {0x0003, "tid"}};
constexpr PackageParam kDigitMapCompletionParams[] = {{0x0001, "ds"}, {0x0003, "Meth"}};
constexpr PackageParam kHookParams[] = {{0x0001, "strict"}, {0x0002, "init"}};
constexpr PackageParam kFlashParams[] = {{0x0004, "mindur"}, {0x0005, "maxdur"}};
constexpr PackageParam kRingParams[] = {{0x0006, "cad"}, {0x0007, "freq"}};
constexpr PackageParam kContinuityParams[] = {{0x0008, "res"}};
constexpr PackageParam kNetFailParams[] = {{0x0001, "cs"}};
constexpr PackageParam kQualityParams[] = {{0x0001, "th"}};
constexpr PackageParam kPayloadParams[] = {{0x0001, "rtppltype"}};

// ---- items ----
constexpr PackageItem kGeneric[] = {
    {K::Event, 0x0001, "cause", MGKIT_PARAMS(kCauseParams)},
    {K::Event, 0x0002, "sc", MGKIT_PARAMS(kSignalCompletionParams)},
};
// An item without parameters has nullptr and 0; findParam then makes no pass of its loop and
// returns null without touching the pointer.
constexpr PackageItem kRoot[] = {
    {K::Property, 0x0001, "maxNumberOfContexts", nullptr, 0},
    {K::Property, 0x0002, "maxTerminationsPerContext", nullptr, 0},
    {K::Property, 0x0003, "normalMGExecutionTime", nullptr, 0},
    {K::Property, 0x0004, "normalMGCExecutionTime", nullptr, 0},
    {K::Property, 0x0005, "MGProvisionalResponseTimerValue", nullptr, 0},
    {K::Property, 0x0006, "MGCProvisionalResponseTimerValue", nullptr, 0},
};
constexpr PackageItem kToneGen[] = {
    {K::Signal, 0x0001, "pt", MGKIT_PARAMS(kPlayToneParams)},
};
constexpr PackageItem kToneDet[] = {
    {K::Event, 0x0001, "std", MGKIT_PARAMS(kStartToneParams)},
    {K::Event, 0x0002, "etd", MGKIT_PARAMS(kToneDurationParams)},
    {K::Event, 0x0003, "ltd", MGKIT_PARAMS(kToneDurationParams)},
};

// The DTMF characters, as signals (dg) and as events (dd).
#define MGKIT_DTMF(kind)                                                                                   \
  {kind, 0x0010, "d0", nullptr, 0}, {kind, 0x0011, "d1", nullptr, 0}, {kind, 0x0012, "d2", nullptr, 0},    \
      {kind, 0x0013, "d3", nullptr, 0}, {kind, 0x0014, "d4", nullptr, 0}, {kind, 0x0015, "d5", nullptr, 0}, \
      {kind, 0x0016, "d6", nullptr, 0}, {kind, 0x0017, "d7", nullptr, 0}, {kind, 0x0018, "d8", nullptr, 0}, \
      {kind, 0x0019, "d9", nullptr, 0}, {kind, 0x001a, "da", nullptr, 0}, {kind, 0x001b, "db", nullptr, 0}, \
      {kind, 0x001c, "dc", nullptr, 0}, {kind, 0x001d, "dd", nullptr, 0}, {kind, 0x0020, "ds", nullptr, 0}, \
      {kind, 0x0021, "do", nullptr, 0}

// The call progress tones, as signals (cg) and as events (cd).
#define MGKIT_CALL_PROGRESS(kind)                                                                            \
  {kind, 0x0030, "dt", nullptr, 0}, {kind, 0x0031, "rt", nullptr, 0}, {kind, 0x0032, "bt", nullptr, 0},      \
      {kind, 0x0033, "ct", nullptr, 0}, {kind, 0x0034, "sit", nullptr, 0}, {kind, 0x0035, "wt", nullptr, 0}, \
      {kind, 0x0036, "prt", nullptr, 0}, {kind, 0x0037, "cw", nullptr, 0}, {kind, 0x0038, "cr", nullptr, 0}

constexpr PackageItem kDtmfGen[] = {MGKIT_DTMF(K::Signal)};
// ce (0x0004) has to stand before the macro's items, which begin at 0x0010, since findItem
// searches the array by halving. Events 0x0001 to 0x0003 are not repeated here; they are found
// through tonedet, which dd extends.
constexpr PackageItem kDtmfDet[] = {
    {K::Event, 0x0004, "ce", MGKIT_PARAMS(kDigitMapCompletionParams)},
    MGKIT_DTMF(K::Event),
};
constexpr PackageItem kCallProgressGen[] = {MGKIT_CALL_PROGRESS(K::Signal)};
constexpr PackageItem kCallProgressDet[] = {MGKIT_CALL_PROGRESS(K::Event)};
// Kind is compared before id, in the order of ItemKind, so ri follows fl although 0x0002 is less
// than 0x0006. Sorted by id alone, the array would make the binary search miss items.
constexpr PackageItem kAnalogLine[] = {
    {K::Event, 0x0004, "on", MGKIT_PARAMS(kHookParams)},
    {K::Event, 0x0005, "of", MGKIT_PARAMS(kHookParams)},
    {K::Event, 0x0006, "fl", MGKIT_PARAMS(kFlashParams)},
    {K::Signal, 0x0002, "ri", MGKIT_PARAMS(kRingParams)},
};
constexpr PackageItem kContinuity[] = {
    {K::Event, 0x0005, "cmp", MGKIT_PARAMS(kContinuityParams)},
    {K::Signal, 0x0003, "ct", nullptr, 0},
    {K::Signal, 0x0004, "rsp", nullptr, 0},
};
constexpr PackageItem kNetwork[] = {
    {K::Property, 0x0007, "jit", nullptr, 0},
    {K::Event, 0x0005, "netfail", MGKIT_PARAMS(kNetFailParams)},
    {K::Event, 0x0006, "qualert", MGKIT_PARAMS(kQualityParams)},
    {K::Statistic, 0x0001, "dur", nullptr, 0},
    {K::Statistic, 0x0002, "os", nullptr, 0},
    {K::Statistic, 0x0003, "or", nullptr, 0},
};
// jit is statistic 0x0007 here and property 0x0007 in nt, which rtp extends. The two do not clash,
// as a lookup compares the kind along with the id or name. Statistics 0x0001 to 0x0003 are found
// through nt.
constexpr PackageItem kRtp[] = {
    {K::Event, 0x0001, "pltrans", MGKIT_PARAMS(kPayloadParams)},
    {K::Statistic, 0x0004, "ps", nullptr, 0},
    {K::Statistic, 0x0005, "pr", nullptr, 0},
    {K::Statistic, 0x0006, "pl", nullptr, 0},
    {K::Statistic, 0x0007, "jit", nullptr, 0},
    {K::Statistic, 0x0008, "delay", nullptr, 0},
};
constexpr PackageItem kTdmCircuit[] = {
    {K::Property, 0x0008, "ec", nullptr, 0},
    {K::Property, 0x000a, "gain", nullptr, 0},
};

// The fields are id, name, version, extends, then the items with their count. Rows must stay in
// ascending id, as findPackage(U16) bisects them. A value in extends has to be the id of a row
// here, or the search ends at that package.
constexpr Package kPackages[] = {
    {0x0001, "g", 1, 0, MGKIT_ITEMS(kGeneric)},
    {0x0002, "root", 1, 0, MGKIT_ITEMS(kRoot)},
    {0x0003, "tonegen", 1, 0, MGKIT_ITEMS(kToneGen)},
    {0x0004, "tonedet", 1, 0, MGKIT_ITEMS(kToneDet)},
    {0x0005, "dg", 1, 0x0003, MGKIT_ITEMS(kDtmfGen)},
    {0x0006, "dd", 1, 0x0004, MGKIT_ITEMS(kDtmfDet)},
    {0x0007, "cg", 1, 0x0003, MGKIT_ITEMS(kCallProgressGen)},
    {0x0008, "cd", 1, 0x0004, MGKIT_ITEMS(kCallProgressDet)},
    {0x0009, "al", 1, 0, MGKIT_ITEMS(kAnalogLine)},
    {0x000a, "ct", 1, 0, MGKIT_ITEMS(kContinuity)},
    {0x000b, "nt", 1, 0, MGKIT_ITEMS(kNetwork)},
    {0x000c, "rtp", 1, 0x000b, MGKIT_ITEMS(kRtp)},
    {0x000d, "tdmc", 1, 0x000b, MGKIT_ITEMS(kTdmCircuit)},
};

#undef MGKIT_DTMF
#undef MGKIT_CALL_PROGRESS
#undef MGKIT_PARAMS
#undef MGKIT_ITEMS

// Extensions chain at most this deep (a cycle in the table stops here).
constexpr int kMaxExtends = 4;

}  // namespace

// The lengths are compared first, which keeps both indexes in range; two empty names are equal,
// and a is not read for them.
bool sameName(const U8* a, size_t alen, std::string_view b) {
  if (alen != b.size()) return false;
  for (size_t i = 0; i < alen; ++i) {
    // Letters differ from their other case in bit 5 only.
    const U8 x = a[i], y = static_cast<U8>(b[i]);
    if (x == y) continue;
    // Bit 5 also separates signs that are not letters: 0x40 and 0x60 differ by 0x20, but 0x40 |
    // 0x20 is 0x60, below 'a', so they stay unequal. 'R' and 'r' pass both tests.
    if ((x ^ y) != 0x20 || ((x | 0x20) < 'a' || (x | 0x20) > 'z')) return false;
  }
  return true;
}

// Returns a pointer into the static table, or null for an id it does not have. Null also answers
// kAnnexCPackage, which lands on the first row (id 1) and fails the id test, and kWildcardId,
// which lands on the end; callers have to treat these two themselves.
const Package* findPackage(U16 id) {
  const auto* end = std::end(kPackages);
  const auto* it = std::lower_bound(std::begin(kPackages), end, id, [](const Package& p, U16 v) { return p.id < v; });
  return it != end && it->id == id ? it : nullptr;
}

namespace {

// A cheap first look before sameName: the first bytes can be the same
// letter in some case (they differ in bit 5 at most).
bool mayBeSame(const U8* a, size_t alen, std::string_view b) {
  // The test for an empty name comes before a[0] is read. True does not mean equal: it only lets a
  // pair through to sameName, which decides.
  return alen == b.size() && (alen == 0 || ((a[0] ^ static_cast<U8>(b[0])) & ~0x20) == 0);
}

}  // namespace

// Rows are ordered by id and not by name, so a name is looked up by a scan from the start.
const Package* findPackage(const U8* name, size_t len) {
  for (const Package& p : kPackages)
    if (mayBeSame(name, len, p.name) && sameName(name, len, p.name)) return &p;
  return nullptr;
}

namespace {

// The first item find(package) gives, in the package and then in those it
// extends.
template <class F>
const PackageItem* inChain(const Package& pkg, F find) {
  const Package* p = &pkg;
  // The starting package counts as the first step, so at most four packages are searched; the
  // longest chain in the table is two (rtp, then nt). An item of the package itself is found
  // before an inherited one with the same id or name.
  for (int depth = 0; p && depth < kMaxExtends; ++depth) {
    if (const PackageItem* it = find(*p)) return it;
    // Both an extends of 0 and an id missing from the table give null here, which ends the loop.
    p = p->extends ? findPackage(p->extends) : nullptr;
  }
  return nullptr;
}

}  // namespace

// Signal 0x0001 asked of dg stops at d0 (0x0010), whose id differs, so the search moves on to
// tonegen and finds pt. The result does not tell which package of the chain held the item.
const PackageItem* findItem(const Package& pkg, ItemKind kind, U16 id) {
  return inChain(pkg, [&](const Package& p) -> const PackageItem* {
    const auto* end = p.items + p.itemCount;
    const auto* it = std::lower_bound(p.items, end, id, [kind](const PackageItem& i, U16 v) {
      return i.kind < kind || (i.kind == kind && i.id < v);
    });
    // lower_bound gives only the place where the item would stand: signal 0x0001 in al lands on ri
    // (0x0002), which has to be turned down.
    return it != end && it->kind == kind && it->id == id ? it : nullptr;
  });
}

// The kind has to match because a name may recur under another one: asked of rtp, "jit" is its own
// statistic or the property of nt.
const PackageItem* findItem(const Package& pkg, ItemKind kind, const U8* name, size_t len) {
  return inChain(pkg, [&](const Package& p) -> const PackageItem* {
    for (size_t i = 0; i < p.itemCount; ++i)
      if (p.items[i].kind == kind && mayBeSame(name, len, p.items[i].name) && sameName(name, len, p.items[i].name))
        return &p.items[i];
    return nullptr;
  });
}

// A plain scan over the item's own parameters, three at most in these tables; nothing is inherited
// at this level.
const PackageParam* findParam(const PackageItem& item, U16 id) {
  for (size_t i = 0; i < item.paramCount; ++i)
    if (item.params[i].id == id) return &item.params[i];
  return nullptr;
}

const PackageParam* findParam(const PackageItem& item, const U8* name, size_t len) {
  for (size_t i = 0; i < item.paramCount; ++i)
    if (mayBeSame(name, len, item.params[i].name) && sameName(name, len, item.params[i].name)) return &item.params[i];
  return nullptr;
}

PackageTable packageTable() { return {kPackages, std::size(kPackages)}; }

}  // namespace mgkit::codec
