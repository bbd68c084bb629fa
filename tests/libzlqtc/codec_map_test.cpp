// The codec map against its table, its lookups and the payload-type setter.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "codec/codec_map.h"
#include "testsupport/log_capture.h"

namespace {

// Compares the exported codec table with a second copy of its rows, then runs both lookups and the
// payload-type setter over it. The lookups and the setter work on the same global table, so a
// change made through the setter shows up in the next lookup. The fixture saves that table before
// each test and writes it back afterwards, which keeps the tests independent of their order.
struct Row {
  uint32_t codec_id, iana, profile, encoding;
};

// The 24 rows stand in table order, since one test compares them index by index. The eight AMR
// narrow-band rates share payload type 96 and encoding 25, so only the codec id tells them apart.
// A new row in the exported table needs one here too.
constexpr Row kExpected[] = {
    {ZLQTC_CODEC_PCMU, 0, 0, 4},         {ZLQTC_CODEC_PCMA, 8, 1, 5},
    {ZLQTC_CODEC_L16_1, 10, 2, 2},       {ZLQTC_CODEC_L16_2, 118, 3, 3},
    {ZLQTC_CODEC_G729AB, 18, 4, 23},     {ZLQTC_CODEC_G722, 9, 4, 20},
    {ZLQTC_CODEC_G726_32, 111, 4, 12},   {ZLQTC_CODEC_AMR_475, 96, 4, 25},
    {ZLQTC_CODEC_AMR_515, 96, 4, 25},    {ZLQTC_CODEC_AMR_590, 96, 4, 25},
    {ZLQTC_CODEC_AMR_670, 96, 4, 25},    {ZLQTC_CODEC_AMR_740, 96, 4, 25},
    {ZLQTC_CODEC_AMR_795, 96, 4, 25},    {ZLQTC_CODEC_AMR_1020, 96, 4, 25},
    {ZLQTC_CODEC_AMR_1220, 96, 4, 25},   {ZLQTC_CODEC_AMR_WB, 100, 4, 31},
    {ZLQTC_CODEC_GSM_FR, 3, 4, 29},      {ZLQTC_CODEC_GSM_EFR, 102, 4, 27},
    {ZLQTC_CODEC_ILBC_133, 97, 4, 32},   {ZLQTC_CODEC_ILBC_152, 98, 4, 32},
    {ZLQTC_CODEC_G723_1_53, 4, 4, 21},   {ZLQTC_CODEC_G723_1_63, 4, 4, 21},
    {ZLQTC_CODEC_SIREN7_24, 102, 4, 33}, {ZLQTC_CODEC_SIREN7_32, 102, 4, 34},
};

// Restores the exported table after each test that changes it.
class CodecMap : public ::testing::Test {
 protected:
  void SetUp() override { std::memcpy(saved_.data(), iana_profile_map, sizeof saved_); }
  void TearDown() override { std::memcpy(iana_profile_map, saved_.data(), sizeof saved_); }
  // Room for 24 rows and the terminator. Both copies take their length from this array, so it must
  // match the size of the exported table: too small leaves rows unrestored, too large runs past
  // its end.
  std::array<iana_to_profile_t, 25> saved_{};
};

TEST_F(CodecMap, TableRowsInOrderThenTerminator) {
  std::size_t i = 0;
  for (const Row& r : kExpected) {
    SCOPED_TRACE(i);
    const iana_to_profile_t& row = iana_profile_map[i++];
    EXPECT_NE(row.init, 0);
    EXPECT_EQ(row.codec_id, r.codec_id);
    EXPECT_EQ(row.iana_code, r.iana);
    EXPECT_EQ(row.profile, r.profile);
    EXPECT_EQ(row.vocallo_code, r.encoding);
  }
  // After the loop i is 24, the row whose init of 0 ends the table.
  EXPECT_EQ(iana_profile_map[i].init, 0);
  EXPECT_EQ(iana_profile_map[i].codec_id, 0u);
}

TEST_F(CodecMap, LookupsOfEveryRow) {
  for (const Row& r : kExpected) {
    SCOPED_TRACE(ZLQTC_CODEC_ID_DECODE(r.codec_id));
    zlqtc_codec_request_leg_t leg{r.codec_id, 20, 0, 0, 0};
    EXPECT_EQ(zlq_map_codecid_to_profile_index(&leg), static_cast<int>(r.profile));
    // 999 is in no row, so a match proves that the lookup wrote both outputs.
    uint32_t iana = 999, encoding = 999;
    ASSERT_EQ(zlq_map_codecid_to_iana(r.codec_id, &iana, &encoding), 0);
    EXPECT_EQ(iana, r.iana);
    EXPECT_EQ(encoding, r.encoding);
  }
}

TEST_F(CodecMap, CodecsWithoutRowAreRefusedAndLogged) {
  for (uint32_t codec :
       {static_cast<uint32_t>(ZLQTC_CODEC_G726_16), static_cast<uint32_t>(ZLQTC_CODEC_G726_24),
        static_cast<uint32_t>(ZLQTC_CODEC_G726_40), static_cast<uint32_t>(ZLQTC_CODEC_SIREN7_48)}) {
    zlqtest::LogCapture log;
    uint32_t iana = 999, encoding = 999;
    EXPECT_EQ(zlq_map_codecid_to_iana(codec, &iana, &encoding), -1);
    EXPECT_EQ(iana, 999u);
    EXPECT_EQ(encoding, 999u);
    // Counted before the second lookup, which can add lines of its own to the same capture.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].text, std::string("zlq_map_codecid_to_iana(): Error CodecID codec ") +
                                       ZLQTC_CODEC_ID_DECODE(codec) + " (" + std::to_string(codec) +
                                       ") not found !\n");
    zlqtc_codec_request_leg_t leg{codec, 20, 0, 0, 0};
    EXPECT_EQ(zlq_map_codecid_to_profile_index(&leg), -1);
  }
}

TEST_F(CodecMap, CodecZeroMeetsTheTerminator) {
  zlqtest::LogCapture log;
  zlqtc_codec_request_leg_t leg{0, 20, 0, 0, 0};
  // The terminator's codec id is also 0, so the search does hit a row. It is reported as not
  // supported because init is 0, and the search then ends as not found, which makes two lines.
  EXPECT_EQ(zlq_map_codecid_to_profile_index(&leg), -1);
  ASSERT_EQ(log.lines().size(), 2u);
  EXPECT_EQ(log.lines()[0].text,
            "zlq_map_codecid_to_profile_index(): Error CodecID Unknown (0) not supported !\n");
  EXPECT_EQ(log.lines()[1].text,
            "zlq_map_codecid_to_profile_index(): Error CodecID codec Unknown (0) not found !\n");
}

TEST_F(CodecMap, SetterChangesOnlyTheFirstRowOfItsCodec) {
  zlqtest::LogCapture log;
  EXPECT_EQ(zlqtc_set_iana_code_based_on_codec_id(ZLQTC_CODEC_AMR_475, 110), 0);
  uint32_t iana = 0, encoding = 0;
  ASSERT_EQ(zlq_map_codecid_to_iana(ZLQTC_CODEC_AMR_475, &iana, &encoding), 0);
  EXPECT_EQ(iana, 110u);
  // AMR 5.15 started with the same payload type, 96. It must keep it, because the setter goes by
  // codec id and not by payload type.
  ASSERT_EQ(zlq_map_codecid_to_iana(ZLQTC_CODEC_AMR_515, &iana, &encoding), 0);
  EXPECT_EQ(iana, 96u);

  EXPECT_EQ(zlqtc_set_iana_code_based_on_codec_id(ZLQTC_CODEC_G726_16, 77), -1);
  // Id 0 equals the terminator's codec id; a setter that compared ids alone would write 77 into
  // the row that ends the table.
  EXPECT_EQ(zlqtc_set_iana_code_based_on_codec_id(0, 77), -1);
  EXPECT_EQ(iana_profile_map[24].iana_code, 0u) << "the terminator must not change";
  EXPECT_TRUE(log.lines().empty()) << "the setter logs nothing";
}

}  // namespace
