// The kit's H.248 codecs: whole messages between the wire and the records
// of mgco.h, mapped as RECORDS.md says. Text (H.248.1 Annex B) and binary
// (Annex A, BER) behind one shape, so that the transaction layer picks a
// codec by the peer's encoding and never looks at bytes itself.
#pragma once

#include <cstddef>
#include <string>

#include "mgkit/mgco.h"

namespace mgkit::codec {

enum class Encoding { Text, Binary };

// Why a message could not be read or written. code is the H.248.1 error
// code to send back (400 "Syntax error in message" and its kin); where is
// the byte offset at which reading failed; transId names the transaction
// the fault lies in when one could be read before it.
struct CodecError {
  U16 code = 0;
  std::string text;
  size_t where = 0;
  bool hasTransId = false;
  U32 transId = 0;
};

// Decodes one whole message. Returns a new message event (free it with
// mgUtlDelMgMgcoMsg), or null with err filled. Never reads past len.
MgMgcoMsg* decodeText(const U8* data, size_t len, CodecError* err);
MgMgcoMsg* decodeBinary(const U8* data, size_t len, CodecError* err);

// Encodes msg, replacing out. Returns false with err filled when the
// records hold something with no form on the wire.
bool encodeText(const MgMgcoMsg& msg, std::string* out, CodecError* err);
bool encodeBinary(const MgMgcoMsg& msg, std::string* out, CodecError* err);

}  // namespace mgkit::codec
