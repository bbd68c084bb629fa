// The per-thread chunk cache of event memory (cm_mem_cache.h).
#include "system/cm_mem_cache.h"

#include <cstdlib>

namespace mgkit {

namespace {

// The chunk sizes: each power of two from kMinChunk and the half-way
// size after it, up to kMaxCachedChunk.
constexpr unsigned countSizes() {
  unsigned n = 0;
  for (Size p = kMinChunk; p <= kMaxCachedChunk; p *= 2) n += p < kMaxCachedChunk ? 2 : 1;
  return n;
}
constexpr unsigned kSizes = countSizes();
struct Sizes {
  Size bytes[kSizes];
};
constexpr Sizes makeSizes() {
  Sizes s{};
  unsigned i = 0;
  for (Size p = kMinChunk; p <= kMaxCachedChunk; p *= 2) {
    s.bytes[i++] = p;
    if (p < kMaxCachedChunk) s.bytes[i++] = p + p / 2;
  }
  return s;
}
constexpr Sizes kSizeOf = makeSizes();
static_assert(kSizeOf.bytes[kSizes - 1] == kMaxCachedChunk, "kMaxCachedChunk is a power of two times kMinChunk");
static_assert(kMinChunk >= 2 * sizeof(CmMemBlk) && kMinChunk % (2 * kMemAlign) == 0,
              "a chunk holds its header and more, and every size is a multiple of the alignment");

constexpr unsigned log2Of(Size n) {
  unsigned bits = 0;
  while (n >>= 1) ++bits;
  return bits;
}
constexpr unsigned kMinShift = log2Of(kMinChunk);

// The slot of the smallest size that holds bytes (at most kMaxCachedChunk):
// with p the power of two just below bytes, p + p/2 or 2p.
constexpr unsigned slotFor(Size bytes) {
  if (bytes <= kMinChunk) return 0;
  const unsigned shift = 63 - static_cast<unsigned>(__builtin_clzll(static_cast<unsigned long long>(bytes - 1)));
  const Size p = Size{1} << shift;
  return 2 * (shift - kMinShift) + (bytes <= p + p / 2 ? 1 : 2);
}

// Each size is its own slot's, and one byte more is the next slot's.
constexpr bool slotsMatchSizes() {
  for (unsigned s = 0; s < kSizes; ++s) {
    if (slotFor(kSizeOf.bytes[s]) != s) return false;
    if (s + 1 < kSizes && slotFor(kSizeOf.bytes[s] + 1) != s + 1) return false;
  }
  return slotFor(1) == 0;
}
static_assert(slotsMatchSizes());

// The cache proper: constant-initialized and trivially destructible, so
// that it stays usable for a list freed by a destructor that runs after
// the thread's drain below (it then frees to the heap).
struct Cache {
  CmMemBlk* free[kSizes];
  unsigned count[kSizes];
  bool armed;   // the drain is registered for this thread
  bool closed;  // the thread is ending: chunks go to the heap
};
thread_local Cache tCache{};

// Returns the thread's chunks to the heap when the thread ends (and the
// main thread's at exit), so that no cached chunk outlives its thread.
struct Drain {
  bool armed = false;
  ~Drain() {
    for (unsigned s = 0; s < kSizes; ++s) {
      while (CmMemBlk* blk = tCache.free[s]) {
        tCache.free[s] = blk->next;
        std::free(blk);
      }
      tCache.count[s] = 0;
    }
    tCache.closed = true;
  }
};
thread_local Drain tDrain;

}  // namespace

Size chunkBytes(Size bytes) { return bytes > kMaxCachedChunk ? bytes : kSizeOf.bytes[slotFor(bytes)]; }

CmMemBlk* takeChunk(Size bytes) {
  const bool cached = bytes <= kMaxCachedChunk;
  const unsigned s = cached ? slotFor(bytes) : 0;
  const Size size = cached ? kSizeOf.bytes[s] : bytes;
  CmMemBlk* blk = nullptr;
  if (cached) {
    if ((blk = tCache.free[s]) != nullptr) {
      tCache.free[s] = blk->next;
      --tCache.count[s];
    }
  }
  if (blk == nullptr && (blk = static_cast<CmMemBlk*>(std::malloc(size))) == nullptr) return nullptr;
  blk->next = nullptr;
  blk->bytes = size;
  blk->used = 0;
  blk->budget = nullptr;
  return blk;
}

void giveChunk(CmMemBlk* blk) {
  const Size size = blk->bytes;
  if (size > kMaxCachedChunk || tCache.closed) return std::free(blk);
  const unsigned s = slotFor(size);  // size is one of kSizeOf's
  if (tCache.count[s] >= kCachedChunks) return std::free(blk);
  if (!tCache.armed) {
    tDrain.armed = true;  // first use: registers the drain for this thread
    tCache.armed = true;
  }
  blk->next = tCache.free[s];
  tCache.free[s] = blk;
  ++tCache.count[s];
}

std::size_t cachedChunks() {
  std::size_t n = 0;
  for (unsigned c : tCache.count) n += c;
  return n;
}

}  // namespace mgkit
