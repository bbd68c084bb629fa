// Message identifiers and service change addresses on the binary wire
// (MId, ServiceChangeAddress), to the records and back: the message's mId
// as its canonical text (RECORDS.md), the others as MgMgcoMid.
#pragma once

#include "h248/codec/ber_reader.h"
#include "h248/codec/ber_writer.h"

namespace mgkit::codec::ber {

// A device name (PathName) is at most this long; MTP addresses are 2 to 4
// octets.
constexpr size_t kMaxPathName = 64;
constexpr size_t kMinMtpOctets = 2;
constexpr size_t kMaxMtpOctets = 4;

// The MId CHOICE (t is the element the explicit tag wraps) to the
// message's mid text.
bool readMidText(Reader& r, const Tlv& t, TknStrOSXL* mid);
// The mid text to an MId CHOICE.
bool writeMidText(Encoder& e, const TknStrOSXL& mid);

// An MId CHOICE to MgMgcoMid, and back.
bool readMid(Reader& r, const Tlv& t, MgMgcoMid* out);
bool writeMid(Encoder& e, const MgMgcoMid& mid);

// A ServiceChangeAddress CHOICE: a port alone, or an MId's alternatives
// one tag further on.
bool readServiceChangeAddress(Reader& r, const Tlv& t, MgMgcoMid* out);
bool writeServiceChangeAddress(Encoder& e, const MgMgcoMid& mid);

}  // namespace mgkit::codec::ber
