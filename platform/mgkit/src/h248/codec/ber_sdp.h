// Local and Remote descriptors on the binary wire: property groups whose
// properties are the SDP lines, each line "x=value" a property of the
// Annex C tag of its letter (v is 0xB001 ... m is 0xB00F) with the value as
// its one octet string; a "v=" line starts a new group. The records carry
// the SDP as text (sdp); a descriptor with any other property is carried as
// property groups instead (addParms), names by number.
#pragma once

#include "h248/codec/ber_values.h"

namespace mgkit::codec::ber {

// The line end of SDP read from the wire.
constexpr char kSdpLineEnd[] = "\r\n";

bool readLocalRemote(Reader& r, const Tlv& t, MgMgcoLocalDesc* out);
bool writeLocalRemote(Encoder& e, U8 id, const MgMgcoLocalDesc& d);

}  // namespace mgkit::codec::ber
