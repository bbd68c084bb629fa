// Termination ids on the binary wire: up to 8 octets, each octet one level
// of the name, preceded by wildcard fields (ALL or CHOOSE from a bit
// position, for one level or that level and all below it). The records
// carry them as text, one level per octet written as eight binary digits,
// levels joined by '/':
//
//   01 1e 55                        "00000001/00011110/01010101"
//   01 1e 00, ALL at bit 7 and below "00000001/00011110/*"
//   a0 00 00, ALL at bit 20 and below "101*"
//   00 1e 00, CHOOSE at bits 23 and 7 "$/00011110/$" (no text form)
//
// A wildcarded level keeps its bits above the wildcard's position and ends
// in '*' (ALL) or '$' (CHOOSE); a wildcard for its level and all below ends
// the text. "*" and "$" alone are the ALL and CHOOSE terminations, and
// eight octets of 0xFF with no wildcard is ROOT. This is the form megaco
// reads and writes with its default configuration (three levels of eight
// bits). A name that is not of this form has no binary form; one that text
// cannot write as a pathNAME (a first level all wildcard with levels after
// it, eight levels without one that ends the text: over 64 characters) is
// neither read (501) nor written.
#pragma once

#include "h248/codec/ber_reader.h"
#include "h248/codec/ber_writer.h"

namespace mgkit::codec::ber {

// Octets of an id on the wire.
constexpr size_t kMaxTermIdOctets = 8;
// Wildcard fields: at most one per level.
constexpr size_t kMaxWildcardFields = kMaxTermIdOctets;
// An id whose text ends in a wildcard does not say how many levels follow;
// it is written with this many octets, the usual three levels.
constexpr size_t kWildcardIdOctets = 3;

bool readTermId(Reader& r, const Tlv& t, MgMgcoTermId* out);
bool writeTermId(Encoder& e, U8 id, const MgMgcoTermId& term);

// One TerminationID that the records hold as a list of one (AuditRequest,
// AuditResult).
bool readOneTermId(Reader& r, const Tlv& t, MgMgcoTermIdLst* out);
bool writeOneTermId(Encoder& e, U8 id, const MgMgcoTermIdLst& list);

// A TerminationIDList (elements SEQUENCE).
bool readTermIdList(Reader& r, const Tlv& t, MgMgcoTermIdLst* out);
bool writeTermIdList(Encoder& e, U8 id, const MgMgcoTermIdLst& list);

}  // namespace mgkit::codec::ber
