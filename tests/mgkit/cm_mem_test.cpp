// Event memory lists and the kit's console services.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app_hooks.h"
#include "mgkit/ssi.h"
#include "system/cm_mem_cache.h"
#include "system/event_budget.h"
#include "system/mem_stats.h"

namespace {

// An event as the H.248 structures are laid out: the list comes first.
struct Evnt {
  CmMemListCp memCp;
  int value;
  char* text[64];
};

U32 availableBytes() {
  U32 avail = 0;
  EXPECT_EQ(SRegInfoShow(0, &avail), ROK);
  return avail;
}

TEST(EventMemory, PiecesAreZeroedAlignedAndFreedWithTheEvent) {
  U32 before = availableBytes();
  Mem mem{0, 0};
  Evnt* ev = nullptr;
  ASSERT_EQ(cmAllocEvnt(sizeof(Evnt), 256, &mem, reinterpret_cast<Ptr*>(&ev)), ROK);
  EXPECT_EQ(ev->value, 0);
  for (auto& t : ev->text) {
    ASSERT_EQ(cmGetMem(&ev->memCp, 100, reinterpret_cast<Ptr*>(&t)), ROK);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(t) % alignof(std::max_align_t), 0u);
    EXPECT_EQ(std::string(t, 100), std::string(100, '\0'));
    std::memset(t, 'x', 100);  // a piece must not overlap another
  }
  for (auto& t : ev->text) EXPECT_EQ(std::string(t, 100), std::string(100, 'x'));
  EXPECT_LT(availableBytes(), before);
  cmFreeMem(ev);
  EXPECT_EQ(availableBytes(), before);
}

TEST(EventMemory, RefusesWhatDoesNotFit) {
  Mem mem{0, 0};
  Ptr ev = nullptr;
  EXPECT_EQ(cmAllocEvnt(sizeof(CmMemListCp) - 1, 256, &mem, &ev), RFAILED);
  Mem badRegion{1, 0};
  EXPECT_EQ(cmAllocEvnt(sizeof(Evnt), 256, &badRegion, &ev), RFAILED);
  ASSERT_EQ(cmAllocEvnt(sizeof(Evnt), 256, &mem, &ev), ROK);
  Ptr piece = nullptr;
  EXPECT_EQ(cmGetMem(ev, 4096, &piece), ROK) << "a piece may exceed the block size";
  cmFreeMem(ev);
  cmFreeMem(nullptr);
}

// ---- the thread's chunk cache ----

Evnt* newEvent(Size blkSize = 256) {
  Mem mem{0, 0};
  Evnt* ev = nullptr;
  EXPECT_EQ(cmAllocEvnt(sizeof(Evnt), blkSize, &mem, reinterpret_cast<Ptr*>(&ev)), ROK);
  return ev;
}

// Carves every piece of an event and scribbles on it, as a decoder leaves
// the memory it is done with.
void scribble(Evnt* ev) {
  std::memset(&ev->value, 0x5A, sizeof *ev - offsetof(Evnt, value));
  for (auto& t : ev->text) {
    ASSERT_EQ(cmGetMem(&ev->memCp, 100, reinterpret_cast<Ptr*>(&t)), ROK);
    std::memset(t, 0x5A, 100);
  }
}

TEST(ChunkCache, AFreedEventsChunksServeTheNextEvent) {
  Evnt* ev = newEvent();
  const void* chunk = ev->memCp.first;
  const size_t cached = mgkit::cachedChunks();
  cmFreeMem(ev);
  EXPECT_EQ(mgkit::cachedChunks(), cached + 1);
  Evnt* again = newEvent();
  EXPECT_EQ(again->memCp.first, chunk) << "the chunk did not come from the cache";
  EXPECT_EQ(mgkit::cachedChunks(), cached);
  cmFreeMem(again);
}

TEST(ChunkCache, ReusedChunksHandOutZeroedPieces) {
  for (int round = 0; round < 3; ++round) {
    Evnt* ev = newEvent();
    EXPECT_EQ(ev->value, 0);
    for (char* t : ev->text) EXPECT_EQ(t, nullptr);
    scribble(ev);
    cmFreeMem(ev);
  }
  // A list carved from again: every piece zero, whatever the last one wrote.
  Evnt* ev = newEvent();
  for (auto& t : ev->text) {
    ASSERT_EQ(cmGetMem(&ev->memCp, 100, reinterpret_cast<Ptr*>(&t)), ROK);
    ASSERT_EQ(std::string(t, 100), std::string(100, '\0'));
  }
  cmFreeMem(ev);
}

TEST(ChunkCache, CachedChunksAreNoLongerCountedAsHeld) {
  const U32 before = availableBytes();
  const size_t eventBytes = mgkit::memStats().eventBytes.load();
  Evnt* ev = newEvent();
  scribble(ev);
  const size_t held = mgkit::memStats().eventBytes.load() - eventBytes;
  EXPECT_GE(held, sizeof(Evnt) + 64 * 100);
  EXPECT_EQ(before - availableBytes(), held);
  cmFreeMem(ev);
  EXPECT_EQ(mgkit::memStats().eventBytes.load(), eventBytes);
  EXPECT_EQ(availableBytes(), before);
  ev = newEvent();  // from the cache: counted again
  EXPECT_EQ(before - availableBytes(), mgkit::memStats().eventBytes.load() - eventBytes);
  EXPECT_GT(mgkit::memStats().eventBytes.load(), eventBytes);
  cmFreeMem(ev);
  EXPECT_EQ(availableBytes(), before);
}

TEST(ChunkCache, KeepsABoundedNumberOfChunksOfASize) {
  std::thread fresh([] {  // a thread whose cache starts empty
    std::vector<Evnt*> events;
    for (unsigned i = 0; i < 3 * mgkit::kCachedChunks; ++i) events.push_back(newEvent(16384));
    EXPECT_EQ(mgkit::cachedChunks(), 0u);
    for (Evnt* ev : events) cmFreeMem(ev);
    EXPECT_EQ(mgkit::cachedChunks(), mgkit::kCachedChunks);
  });
  fresh.join();
}

TEST(ChunkCache, ChunkSizesStepByHalfPowersOfTwo) {
  EXPECT_EQ(mgkit::chunkBytes(1), mgkit::kMinChunk);
  EXPECT_EQ(mgkit::chunkBytes(513), 768u);
  EXPECT_EQ(mgkit::chunkBytes(769), 1024u);
  EXPECT_EQ(mgkit::chunkBytes(3000), 3072u);
  EXPECT_EQ(mgkit::chunkBytes(mgkit::kMaxCachedChunk), mgkit::kMaxCachedChunk);
  EXPECT_EQ(mgkit::chunkBytes(mgkit::kMaxCachedChunk + 1), mgkit::kMaxCachedChunk + 1);
}

// Threads that make and free events at once, half of them freed by another
// thread than the one that made them: each thread's cache is its own, the
// region's count comes back to where it was, and a thread that ends leaves
// no chunk behind (LeakSanitizer would report it).
TEST(ChunkCache, ThreadsFillAndFreeEventsAtOnce) {
  const U32 before = availableBytes();
  constexpr int kThreads = 4;
  constexpr int kEvents = 2000;
  std::vector<std::vector<Evnt*>> handed(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t, &handed] {
      for (int i = 0; i < kEvents; ++i) {
        Evnt* ev = newEvent(static_cast<Size>(512 << (i % 4)));
        EXPECT_EQ(ev->value, 0);
        scribble(ev);
        if (i % 2)
          handed[t].push_back(ev);
        else
          cmFreeMem(ev);
      }
      EXPECT_GT(mgkit::cachedChunks(), 0u);
    });
  for (std::thread& th : threads) th.join();
  // Freed here, by a thread that made none of them.
  std::thread other([&handed] {
    for (auto& list : handed)
      for (Evnt* ev : list) cmFreeMem(ev);
    EXPECT_LE(mgkit::cachedChunks(), 16u * mgkit::kCachedChunks);
  });
  other.join();
  EXPECT_EQ(availableBytes(), before);
}

// ---- budgets: a share of the region some lists count against ----

// Fills events of 4 KiB pieces until the memory says no; the events made.
std::vector<Evnt*> fillUntilRefused(size_t most) {
  std::vector<Evnt*> events;
  Ptr ev = nullptr;
  Mem mem{0, 0};
  while (events.size() < most && cmAllocEvnt(sizeof(Evnt), 4096, &mem, &ev) == ROK) {
    events.push_back(static_cast<Evnt*>(ev));
    Ptr piece = nullptr;
    if (cmGetMem(ev, 4000, &piece) != ROK) break;
  }
  return events;
}

void freeAll(std::vector<Evnt*>& events) {
  for (Evnt* ev : events) cmFreeMem(ev);
  events.clear();
}

TEST(EventBudget, ListsStartedUnderAChargeStopAtItsShareWhileOthersGoOn) {
  constexpr size_t kShare = 64 * 1024;
  mgkit::BudgetRef budget(kShare);
  std::vector<Evnt*> charged;
  {
    mgkit::ChargeEvents charge(budget.get());
    charged = fillUntilRefused(1000);
  }
  ASSERT_FALSE(charged.empty());
  EXPECT_LT(charged.size(), 1000u) << "the share stopped them";
  EXPECT_LE(budget.get()->taken(), kShare);
  EXPECT_GT(budget.get()->taken(), kShare - 2 * 4096);

  std::vector<Evnt*> others = fillUntilRefused(charged.size() + 4);
  EXPECT_EQ(others.size(), charged.size() + 4) << "lists of no budget, or of another, go on";
  freeAll(others);

  // A charged list's later pieces count against its budget wherever they
  // are carved; freeing gives them back.
  Ptr piece = nullptr;
  EXPECT_EQ(cmGetMem(charged.back(), 4000, &piece), RFAILED);
  cmFreeMem(charged.back());
  charged.pop_back();
  std::thread([&] { EXPECT_EQ(cmGetMem(charged.back(), 4000, &piece), ROK); }).join();
  freeAll(charged);
  EXPECT_EQ(budget.get()->taken(), 0u);
}

// The budget outlives its owner while a list holds it (ASan would see a
// list freed after its budget).
TEST(EventBudget, AListKeepsItsBudgetAfterTheOwnerLetsGo) {
  std::vector<Evnt*> events;
  {
    mgkit::BudgetRef budget(1 << 20);
    mgkit::ChargeEvents charge(budget.get());
    events = fillUntilRefused(3);
  }
  ASSERT_EQ(events.size(), 3u);
  Ptr piece = nullptr;
  EXPECT_EQ(cmGetMem(events[0], 8000, &piece), ROK);
  freeAll(events);
}

TEST(Console, ErrorReportIsADateLineThenTheReport) {
  mgkit_test::clearConsole();
  char file[] = "layer.c";
  char text[] = "Unpacking failure";
  ASSERT_EQ(SLogError(ENTMU, 1, 3, file, 42, ERRCLS_DEBUG, 6501, 0x7e, text), ROK);
  auto lines = mgkit_test::consoleLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].size(), 19u) << lines[0];  // YYYY-mm-dd HH:MM:SS
  EXPECT_EQ(lines[1],
            "error at layer.c:42: ent 0x32 inst 1 proc 3 class 4 code 6501 value 126: "
            "Unpacking failure");
}

TEST(Console, MemoryReportAndProcessorId) {
  mgkit_test::clearConsole();
  ASSERT_EQ(SRegInfoShow(0, nullptr), ROK);
  auto lines = mgkit_test::consoleLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("region 0: ", 0), 0u) << lines[0];
  EXPECT_EQ(SRegInfoShow(1, nullptr), RFAILED);

  SSetProcId(3);
  EXPECT_EQ(SFndProcId(), 3);
  EpcTime t = 0;
  ASSERT_EQ(SGetEpcTime(&t), ROK);
  EXPECT_GT(t, 1600000000000ull);
}

}  // namespace
