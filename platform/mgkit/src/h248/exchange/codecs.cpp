// Codecs by encoding: text and binary, chosen by the peer's configuration
// (a server serves whichever peers reach it), and for a peer that may
// speak either, by what its message starts with.
#include "h248/exchange/codecs.h"

namespace mgkit::exchange {

namespace {

constexpr Codecs kKit{{codec::decodeTextPerTransaction, codec::encodeText},
                      {codec::decodeBinaryPerTransaction, codec::encodeBinary}};

// A binary message is a MegacoMessage, an ASN.1 SEQUENCE; a text one
// starts with white space, a comment, "MEGACO/", "!/" or its
// authentication header, never with this octet ('0').
constexpr U8 kBerSequenceTag = 0x30;

}  // namespace

const Codecs& kitCodecs() { return kKit; }

bool encodingKnown(U8 encodingScheme) {
  return encodingScheme == LMG_ENC_TEXT || encodingScheme == LMG_ENC_BINARY || encodingScheme == LMG_ENC_NONE;
}

U8 encodingShown(const U8* data, std::size_t len) {
  return len > 0 && data[0] == kBerSequenceTag ? LMG_ENC_BINARY : LMG_ENC_TEXT;
}

U8 encodingOf(U8 encodingScheme, const U8* data, std::size_t len) {
  return encodingScheme != LMG_ENC_NONE ? encodingScheme : encodingShown(data, len);
}

}  // namespace mgkit::exchange
