// The framing fields of a header: whether chunked is the final transfer
// coding, over every form a coding list takes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zlq_soap/body_end.h"

namespace {

TEST(BodyFields, ChunkedCountsOnlyAsTheFinalCoding) {
  const struct Case {
    std::vector<const char*> fields;  // values of Transfer-Encoding fields, in order
    bool chunked_last;
  } cases[] = {
      {{"chunked"}, true},         {{"Chunked"}, true},
      {{"  chunked  "}, true},     {{"gzip, chunked"}, true},
      {{"gzip,chunked"}, true},    {{"gzip", "chunked"}, true},
      {{"chunked;x=1"}, true},     {{"chunked , "}, true},
      {{"chunked, gzip"}, false},  {{"chunked", "gzip"}, false},
      {{"chunkedx"}, false},       {{"xchunked"}, false},
      {{"gzip;q=chunked"}, false}, {{""}, false},
      {{"chunked x"}, false},      {{"chunked =1"}, false},
      {{"chunked ;x=1"}, true},
  };
  for (const Case& c : cases) {
    std::string list;
    zlq_soap::BodyFields fields;
    for (const char* value : c.fields) {
      fields.add_transfer_encoding(value);
      list += std::string("[") + value + "]";
    }
    EXPECT_EQ(fields.chunked_last, c.chunked_last) << list;
  }
}

}  // namespace
