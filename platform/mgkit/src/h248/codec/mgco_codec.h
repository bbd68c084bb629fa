// The kit's H.248 codecs: whole messages between the wire and the records
// of mgco.h, mapped as RECORDS.md says. Text (H.248.1 Annex B) and binary
// (Annex A, BER) behind one shape, so that the transaction layer picks a
// codec by the peer's encoding and never looks at bytes itself.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "mgkit/mgco.h"

namespace mgkit::codec {

enum class Encoding { Text, Binary };

// Where in a message a fault lies: outside any transaction (its header, or
// between transactions), in a transaction of a kind (once its keyword or
// tag was read), or in the error descriptor that is the whole body.
enum class FaultIn : U8 { Message, Request, Reply, Pending, ResponseAck, ErrorBody };

// A request's part that does not read has a code of its own (H.248.1
// section 8.2.2; the codes are H.248.8's): its transaction, an action, a
// command.
inline constexpr U16 kSyntaxErrorInTransaction = 403;
inline constexpr U16 kSyntaxErrorInAction = 422;
inline constexpr U16 kSyntaxErrorInCommand = 442;

// Why a message could not be read or written. code is the H.248.1 error
// code to send back (400 "Syntax error in message" and its kin); where is
// the byte offset at which reading failed; in says what the fault lies in,
// and transId names its transaction when the id could be read before it.
// A syntax fault (400) in a request's transaction, action or command has
// that part's code in partCode, for the reply to that request alone.
struct CodecError {
  U16 code = 0;
  U16 partCode = 0;
  std::string text;
  size_t where = 0;
  FaultIn in = FaultIn::Message;
  bool hasTransId = false;
  U32 transId = 0;
};

// Decodes one whole message. Returns a new message event (free it with
// mgUtlDelMgMgcoMsg), or null with err filled: the first fault the reading
// met. Never reads past len.
MgMgcoMsg* decodeText(const U8* data, size_t len, CodecError* err);
MgMgcoMsg* decodeBinary(const U8* data, size_t len, CodecError* err);

// Decodes one message transaction by transaction, as H.248.1 section 8.3
// has them judged: a transaction that does not read is left out of the
// records and its fault added to broken, and reading goes on after it
// where its end can be told (its element's length in binary, the brace
// that closes it in text); where it cannot, the rest of the message is not
// read. Returns the message with its header and what of its body read (no
// transaction, perhaps; no version when it names one the records do not
// carry, 406), or null when its header (version and mId) did not read.
// broken is emptied first and holds the faults in the order they lie;
// empty, the whole message read and the result is decodeText's.
MgMgcoMsg* decodeTextPerTransaction(const U8* data, size_t len, std::vector<CodecError>* broken);
MgMgcoMsg* decodeBinaryPerTransaction(const U8* data, size_t len, std::vector<CodecError>* broken);

// The canonical text of a mId written as text (as a decoded message's mid
// holds it, RECORDS.md), replacing out; false when text is no mId.
bool canonicalMid(std::string_view text, std::string* out);

// Encodes msg, replacing out. Returns false with err filled when the
// records hold something with no form on the wire.
bool encodeText(const MgMgcoMsg& msg, std::string* out, CodecError* err);
bool encodeBinary(const MgMgcoMsg& msg, std::string* out, CodecError* err);

}  // namespace mgkit::codec
