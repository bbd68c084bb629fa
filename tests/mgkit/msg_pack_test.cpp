// Message buffers: prepend packing, front unpacking, common records.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "app_hooks.h"
#include "mgkit/ssi.h"

namespace {

// Lets a message be freed when a failed ASSERT leaves the test early. unique_ptr does not call the
// deleter for null, so a failed SGetMsg is harmless here.
struct MsgFree {
  void operator()(Buffer* b) const { SPutMsg(b); }
};
using Msg = std::unique_ptr<Buffer, MsgFree>;

Msg newMsg() {
  Buffer* b = nullptr;
  EXPECT_EQ(SGetMsg(0, 0, &b), ROK);
  return Msg(b);
}

// Reads by position and removes nothing, so a test can go on unpacking the same message.
std::vector<Data> bytesOf(Buffer* b) {
  MsgLen len = 0;
  SFndLenMsg(b, &len);
  std::vector<Data> out(static_cast<std::size_t>(len));
  for (MsgLen i = 0; i < len; ++i) SExamMsg(&out[static_cast<std::size_t>(i)], b, i);
  return out;
}

TEST(MsgPack, ScalarsArePrependedBigEndian) {
  Msg m = newMsg();
  ASSERT_EQ(SPkU8(0xAB, m.get()), ROK);
  ASSERT_EQ(SPkU16(0x1234, m.get()), ROK);
  ASSERT_EQ(SPkU32(0xDEADBEEF, m.get()), ROK);
  ASSERT_EQ(SPkS16(-2, m.get()), ROK);
  // Each value goes in front of those before it, so the last one packed comes first: -2 as FF FE,
  // then the 32-bit value, and the first byte packed, AB, at the end.
  EXPECT_EQ(bytesOf(m.get()), (std::vector<Data>{0xFF, 0xFE, 0xDE, 0xAD, 0xBE, 0xEF, 0x12, 0x34, 0xAB}));
}

TEST(MsgPack, ScalarsRoundTripInReverseOrder) {
  struct Case {
    U8 u8;
    S8 s8;
    U16 u16;
    S16 s16;
    U32 u32;
    S32 s32;
  };
  // The rows cover zero, the ends of the signed and unsigned ranges, values with just the top bit
  // set, and values whose bytes all differ, which would show swapped bytes.
  const Case cases[] = {
      {0, 0, 0, 0, 0, 0},
      {0xFF, -128, 0xFFFF, -32768, 0xFFFFFFFF, INT32_MIN},
      {0x7F, 127, 0x8000, 32767, 0x80000000, INT32_MAX},
      {1, -1, 0x0102, -1, 0x01020304, -16909060},
  };
  for (const Case& c : cases) {
    Msg m = newMsg();
    SPkU8(c.u8, m.get());
    SPkS8(c.s8, m.get());
    SPkU16(c.u16, m.get());
    SPkS16(c.s16, m.get());
    SPkU32(c.u32, m.get());
    SPkS32(c.s32, m.get());
    Case out{};
    EXPECT_EQ(SUnpkS32(&out.s32, m.get()), ROK);
    EXPECT_EQ(SUnpkU32(&out.u32, m.get()), ROK);
    EXPECT_EQ(SUnpkS16(&out.s16, m.get()), ROK);
    EXPECT_EQ(SUnpkU16(&out.u16, m.get()), ROK);
    EXPECT_EQ(SUnpkS8(&out.s8, m.get()), ROK);
    EXPECT_EQ(SUnpkU8(&out.u8, m.get()), ROK);
    EXPECT_EQ(std::memcmp(&out, &c, sizeof c), 0);
    // Starts at -1, so a length that is never written cannot pass for the expected 0.
    MsgLen left = -1;
    SFndLenMsg(m.get(), &left);
    EXPECT_EQ(left, 0);
  }
}

TEST(MsgPack, ShortMessageRefusesAnUnpackAndKeepsItsBytes) {
  Msg m = newMsg();
  SPkU16(0x0102, m.get());
  U32 v32 = 7;
  // Four bytes are asked of a message that holds two. The target keeps its 7 and the message both
  // bytes, so the 16-bit unpack after it still gets 0x0102.
  EXPECT_EQ(SUnpkU32(&v32, m.get()), RFAILED);
  EXPECT_EQ(v32, 7u);
  U16 v16 = 0;
  EXPECT_EQ(SUnpkU16(&v16, m.get()), ROK);
  EXPECT_EQ(v16, 0x0102);
  U8 v8 = 0;
  EXPECT_EQ(SUnpkU8(&v8, m.get()), RFAILED);
  Data d[2];
  EXPECT_EQ(SRemPreMsgMult(d, 1, m.get()), RFAILED);
}

TEST(MsgPack, ByteStringsKeepTheirOrder) {
  Msg m = newMsg();
  const Data tail[] = {4, 5};
  const Data head[] = {1, 2};
  ASSERT_EQ(SAddPstMsgMult(tail, 2, m.get()), ROK);
  ASSERT_EQ(SAddPreMsg(3, m.get()), ROK);
  // A byte string is put in front as a block and keeps its own order: 1, 2 goes before the 3,
  // giving 1 to 6 with the tail and the final byte.
  ASSERT_EQ(SAddPreMsgMult(head, 2, m.get()), ROK);
  ASSERT_EQ(SAddPstMsg(6, m.get()), ROK);
  EXPECT_EQ(bytesOf(m.get()), (std::vector<Data>{1, 2, 3, 4, 5, 6}));
  Data out[3] = {};
  ASSERT_EQ(SRemPreMsgMult(out, 3, m.get()), ROK);
  EXPECT_EQ(std::vector<Data>(out, out + 3), (std::vector<Data>{1, 2, 3}));
  Data one = 0;
  ASSERT_EQ(SRemPreMsg(&one, m.get()), ROK);
  EXPECT_EQ(one, 4);
}

TEST(MsgPack, CommonRecordsRoundTrip) {
  Header hdr{};
  hdr.msgLen = 0x1122;
  hdr.msgType = 3;
  hdr.version = 4;
  hdr.seqNmb = 0x3344;
  hdr.entId = {ENTMU, 2};
  hdr.elmId = {STSSAP, 24, -1, 0x7FFF};
  hdr.transId = 0xA1B2C3D4;
  hdr.response = {1, 2, 3, {0, 3}};
  CmStatus sta{LCM_PRIM_NOK, 0xBEEF};
  Mem mem{0, 2};

  Msg m = newMsg();
  ASSERT_EQ(cmPkMemoryId(&mem, m.get()), ROK);
  ASSERT_EQ(cmPkCmStatus(&sta, m.get()), ROK);
  ASSERT_EQ(cmPkHeader(&hdr, m.get()), ROK);

  Header hdrOut{};
  CmStatus staOut{};
  Mem memOut{};
  // Unpacked in the reverse of the packing order, because the record packed last lies in front.
  ASSERT_EQ(cmUnpkHeader(&hdrOut, m.get()), ROK);
  ASSERT_EQ(cmUnpkCmStatus(&staOut, m.get()), ROK);
  ASSERT_EQ(cmUnpkMemoryId(&memOut, m.get()), ROK);
  EXPECT_EQ(std::memcmp(&hdrOut, &hdr, sizeof hdr), 0);
  EXPECT_EQ(staOut.status, sta.status);
  EXPECT_EQ(staOut.reason, sta.reason);
  EXPECT_EQ(memOut.region, mem.region);
  EXPECT_EQ(memOut.pool, mem.pool);
  // The three records have used up the message, so a further header finds nothing to read.
  EXPECT_EQ(cmUnpkHeader(&hdrOut, m.get()), RFAILED) << "empty message";
}

TEST(MsgPack, MessagesComeOnlyFromTheRegionThatExists) {
  // A junk pointer that is not null, so the check below proves that a refused SGetMsg writes null
  // to it.
  Buffer* b = reinterpret_cast<Buffer*>(1);
  EXPECT_EQ(SGetMsg(1, 0, &b), RFAILED);
  EXPECT_EQ(b, nullptr);
  EXPECT_EQ(SGetMsg(0, MGKIT_POOLS, &b), RFAILED);
  // Pool numbers start at 0, so this is the last valid one, right below the number just refused.
  EXPECT_EQ(SGetMsg(0, MGKIT_POOLS - 1, &b), ROK);
  EXPECT_EQ(SPutMsg(b), ROK);
}

TEST(MsgPack, DumpShowsEveryByte) {
  mgkit_test::clearConsole();
  Msg m = newMsg();
  // Counts down because each byte goes in front, which leaves 0 to 17 in rising order. Those 18
  // bytes fill one row of 16 and put two in a second, whose offset is hexadecimal 0010.
  for (int i = 17; i >= 0; --i) SPkU8(static_cast<U8>(i), m.get());
  ASSERT_EQ(SPrntMsg(m.get(), 0, 0), ROK);
  auto lines = mgkit_test::consoleLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "message of 18 bytes");
  EXPECT_EQ(lines[1], "0000: 00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f");
  EXPECT_EQ(lines[2], "0010: 10 11");
}

}  // namespace
