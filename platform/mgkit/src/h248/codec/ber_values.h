// Values on the binary wire. A Value is a SEQUENCE OF OCTET STRING, each
// octet string holding one value in its text form (as megaco writes them:
// "40", "on", "audio 1234 RTP/AVP 0"), not BER-encoded a second time. The
// records type a value only when its octets are the one form we write for
// the type (a decimal UINT32, 0x and lower-case hex digits, a negative
// decimal within S32, on or off, none with leading zeros), so that it
// writes back as the same octets; any other is a string. A PropertyParm,
// EventParameter or SigParameter adds how its list of values reads
// (relation, range, sublist): the records' parameter value.
#pragma once

#include "h248/codec/ber_names.h"

namespace mgkit::codec::ber {

// The decimal digits of v into out (room for 10); returns how many.
size_t decimalText(U32 v, char* out);

// The octets of one value to a typed value, and back.
bool readValue(Reader& r, const U8* bytes, size_t len, MgMgcoValue* out);
bool writeValue(Encoder& e, U8 id, const MgMgcoValue& v);

// A Value (list of octet strings) with the extraInfo CHOICE that goes with
// it, or none.
bool readParmValue(Reader& r, const Tlv& values, const Tlv* extraInfo, MgMgcoParmValue* out);
// Writes the value list under valueTag and, when the value needs one, the
// extraInfo under extraTag.
bool writeParmValue(Encoder& e, U8 valueTag, U8 extraTag, const MgMgcoParmValue& v);

// A Value read as a list of values (statistics).
bool readValueList(Reader& r, const Tlv& t, MgMgcoValLst* out);
bool writeValueList(Encoder& e, U8 id, const MgMgcoValLst& v);

// A string that text writes quoted (an error's text): one with a character
// a quoted string cannot hold (a quote, a control character, a byte over
// 0x7E) is not carried (501), as text would have no form for it.
bool readQuotable(Reader& r, const Tlv& t, TknStrOSXL* out);

// A Value of exactly one octet string, as a string text writes quoted
// (service change reason).
bool readSingleString(Reader& r, const Tlv& t, TknStrOSXL* out);
void writeSingleString(Encoder& e, U8 id, const TknStrOSXL& s);

// PropertyParm: name (property of a package), value, extraInfo.
bool readPropertyParm(Reader& r, const Tlv& t, MgMgcoPropParm* out);
bool writePropertyParm(Encoder& e, U8 id, const MgMgcoPropParm& p);
// A SEQUENCE OF PropertyParm under id.
bool readPropertyParms(Reader& r, const Tlv& t, MgMgcoPropParmLst* out);
bool writePropertyParms(Encoder& e, U8 id, const MgMgcoPropParmLst& l);

// EventParameter and SigParameter: a parameter of item (may be null).
bool readItemParm(Reader& r, const Tlv& t, const PackageItem* item, MgMgcoEvtOther* out);
bool writeItemParm(Encoder& e, const PackageItem* item, const MgMgcoEvtOther& p);

}  // namespace mgkit::codec::ber
