// The codecs of the exchange: one per encoding, picked by the peer's
// encodingScheme.
#pragma once

#include <string>
#include <vector>

#include "h248/codec/mgco_codec.h"
#include "mgkit/lmg_types.h"

namespace mgkit::exchange {

struct Codec {
  // Reads a message transaction by transaction, as
  // codec::decodeTextPerTransaction does.
  MgMgcoMsg* (*decode)(const U8* data, std::size_t len, std::vector<codec::CodecError>* broken);
  bool (*encode)(const MgMgcoMsg& msg, std::string* out, codec::CodecError* err);
};

struct Codecs {
  Codec text;
  Codec binary;
  // The codec of an encoding: binary for LMG_ENC_BINARY, text for any other.
  const Codec& of(U8 encoding) const { return encoding == LMG_ENC_BINARY ? binary : text; }
};

// The kit's own: its text and binary codecs.
const Codecs& kitCodecs();

// Whether a peer may be configured with this encoding at all.
bool encodingKnown(U8 encodingScheme);
// The encoding a message of a peer configured with encodingScheme is read
// in: the configured one, or for LMG_ENC_NONE (text or binary) the one
// its first byte shows.
U8 encodingOf(U8 encodingScheme, const U8* data, std::size_t len);
// The encoding a message's first byte shows: binary or text.
U8 encodingShown(const U8* data, std::size_t len);

}  // namespace mgkit::exchange
