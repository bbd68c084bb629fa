// Codecs by encoding. Text is the one the wire speaks; the binary codec
// plugs in here beside it, and until then a binary peer is refused at its
// configuration.
#include "wire/wire_codec.h"

#include <atomic>

namespace mgkit::wire {

namespace {

constexpr WireCodec kText{codec::decodeText, codec::encodeText};

// The kit's own codecs.
const WireCodec* builtIn(U8 encodingScheme) {
  switch (encodingScheme) {
    case LMG_ENC_TEXT:
      return &kText;
    default:  // the binary codec goes here, and encodingKnown() then takes it
      return nullptr;
  }
}

#ifdef MGKIT_TEST_HOOKS
std::atomic<const WireCodec*> replacedText{nullptr};
std::atomic<const WireCodec*> replacedBinary{nullptr};
#endif

}  // namespace

bool encodingKnown(U8 encodingScheme) {
  return encodingScheme == LMG_ENC_TEXT || encodingScheme == LMG_ENC_NONE;
}

const WireCodec* codecFor(U8 encodingScheme) {
#ifdef MGKIT_TEST_HOOKS
  const WireCodec* replaced = encodingScheme == LMG_ENC_BINARY ? replacedBinary.load() : replacedText.load();
  if (replaced != nullptr) return replaced;
#endif
  return builtIn(encodingScheme == LMG_ENC_NONE ? LMG_ENC_TEXT : encodingScheme);
}

#ifdef MGKIT_TEST_HOOKS
void replaceCodec(U8 encodingScheme, const WireCodec* codec) {
  (encodingScheme == LMG_ENC_BINARY ? replacedBinary : replacedText) = codec;
}
#endif

}  // namespace mgkit::wire
