// Event memory lists and the kit's console services.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "app_hooks.h"
#include "mgkit/ssi.h"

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
