// The table of H.248 error codes and texts: sorted and unique, since it is
// searched by halves; a text for each code the kit gives, and none for a
// code it does not hold.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>

#include "mgkit/mgco_errors.h"

namespace {

using mgkit::errorText;
using mgkit::kErrorCodes;

TEST(ErrorCodes, AreSortedAndEachOnce) {
  for (std::size_t i = 1; i < std::size(kErrorCodes); ++i)
    EXPECT_LT(kErrorCodes[i - 1].code, kErrorCodes[i].code) << "entry " << i;
}

TEST(ErrorCodes, EachTextIsOneLineThatAQuotedStringHolds) {
  // H.248.1 section 13.2: a one-line string of 80 characters at most.
  for (const mgkit::ErrorCode& e : kErrorCodes) {
    ASSERT_NE(e.text, nullptr) << e.code;
    EXPECT_GT(std::strlen(e.text), 0u) << e.code;
    EXPECT_LE(std::strlen(e.text), 80u) << e.code;
    EXPECT_EQ(std::strpbrk(e.text, "\"\r\n"), nullptr) << e.code;
  }
}

TEST(ErrorCodes, EachCodeTheKitGivesHasItsText) {
  for (U16 code : {mgkit::kSyntaxErrorInMessage, mgkit::kSyntaxErrorInTransaction,
                   mgkit::kVersionNotSupported, mgkit::kSyntaxErrorInAction, mgkit::kSyntaxErrorInCommand,
                   mgkit::kInternalGatewayError, mgkit::kNotImplemented, mgkit::kInsufficientResources})
    EXPECT_NE(errorText(code), nullptr) << code;
  for (const mgkit::ErrorCode& e : kErrorCodes) EXPECT_STREQ(errorText(e.code), e.text) << e.code;
}

TEST(ErrorCodes, ACodeNotInTheTableHasNoText) {
  for (U16 code : {0, 1, 399, 401, 402, 421, 443, 502, 511, 9999, 65535})
    EXPECT_EQ(errorText(code), nullptr) << code;
}

}  // namespace
