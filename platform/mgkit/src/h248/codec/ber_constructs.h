// The H.248.1 Annex A constructs the binary codec maps onto the records, one
// reader and one writer each, grouped by the file that holds them. A reader
// takes the element whose tag its caller matched (implicit tags: the element
// is the construct itself) and fills a zeroed record; a writer writes the
// construct under the identifier octet it is given. Both follow RECORDS.md.
#pragma once

#include "h248/codec/ber_reader.h"
#include "h248/codec/ber_writer.h"

namespace mgkit::codec::ber {

// ---- ber_common.cpp: small constructs used everywhere ----
bool readErrorDescriptor(Reader& r, const Tlv& t, MgMgcoErrDesc* out);
bool writeErrorDescriptor(Encoder& e, U8 id, const MgMgcoErrDesc& err);
bool readTimeNotation(Reader& r, const Tlv& t, MgMgcoTimeStamp* out);
bool writeTimeNotation(Encoder& e, U8 id, const MgMgcoTimeStamp& ts);
// RequestID: 0xFFFFFFFF is ALL.
bool readRequestId(Reader& r, const Tlv& t, MgMgcoRequestId* out);
bool writeRequestId(Encoder& e, U8 id, const MgMgcoRequestId& req);
// ContextID: 0 NULL, 0xFFFFFFFE CHOOSE, 0xFFFFFFFF ALL.
bool readContextId(Reader& r, const Tlv& t, MgMgcoContextId* out);
bool writeContextId(Encoder& e, U8 id, const MgMgcoContextId& cxt);
// NonStandardData: an extension parameter ("X-name" = value) or another
// identifier with its data.
bool readNonStandardData(Reader& r, const Tlv& t, MgMgcoNonStdExtn* out);
bool writeNonStandardData(Encoder& e, U8 id, const MgMgcoNonStdExtn& x);

// ---- ber_media.cpp: media, modem and multiplex descriptors ----
bool readMediaDescriptor(Reader& r, const Tlv& t, MgMgcoMediaDesc* out);
bool writeMediaDescriptor(Encoder& e, U8 id, const MgMgcoMediaDesc& m);
bool readModemDescriptor(Reader& r, const Tlv& t, MgMgcoModemDesc* out);
bool writeModemDescriptor(Encoder& e, U8 id, const MgMgcoModemDesc& m);
bool readMuxDescriptor(Reader& r, const Tlv& t, MgMgcoMuxDesc* out);
bool writeMuxDescriptor(Encoder& e, U8 id, const MgMgcoMuxDesc& m);

// ---- ber_events.cpp: events, signals, observed events, event buffer ----
bool readEventsDescriptor(Reader& r, const Tlv& t, MgMgcoReqEvtDesc* out);
bool writeEventsDescriptor(Encoder& e, U8 id, const MgMgcoReqEvtDesc& d);
bool readSignalsDescriptor(Reader& r, const Tlv& t, MgMgcoSignalsDesc* out);
bool writeSignalsDescriptor(Encoder& e, U8 id, const MgMgcoSignalsDesc& d);
bool readEventBufferDescriptor(Reader& r, const Tlv& t, MgMgcoEvBufDesc* out);
bool writeEventBufferDescriptor(Encoder& e, U8 id, const MgMgcoEvBufDesc& d);
bool readObservedEventsDescriptor(Reader& r, const Tlv& t, MgMgcoObsEvtDesc* out);
bool writeObservedEventsDescriptor(Encoder& e, U8 id, const MgMgcoObsEvtDesc& d);

// ---- ber_digit_map.cpp: digit map descriptors and values ----
bool readDigitMapDescriptor(Reader& r, const Tlv& t, MgMgcoDigMapDesc* out);
bool writeDigitMapDescriptor(Encoder& e, U8 id, const MgMgcoDigMapDesc& d);
bool readDigitMapValue(Reader& r, const Tlv& t, MgMgcoDigMapVal* out);
bool writeDigitMapValue(Encoder& e, U8 id, const MgMgcoDigMapVal& v);
// The EventDM CHOICE (t is the element its explicit tag wraps).
bool readEventDm(Reader& r, const Tlv& t, MgMgcoEvtDM* out);
bool writeEventDm(Encoder& e, U8 id, const MgMgcoEvtDM& dm);

// ---- ber_audit.cpp: audit descriptors and what audits return ----
bool readAuditDescriptor(Reader& r, const Tlv& t, MgMgcoAuditDesc* out);
bool writeAuditDescriptor(Encoder& e, U8 id, const MgMgcoAuditDesc& d);
bool readTerminationAudit(Reader& r, const Tlv& t, MgMgcoTermAuditRes* out);
bool writeTerminationAudit(Encoder& e, U8 id, const MgMgcoTermAuditRes& a);
bool readStatisticsDescriptor(Reader& r, const Tlv& t, MgMgcoStatsDesc* out);
bool writeStatisticsDescriptor(Encoder& e, U8 id, const MgMgcoStatsDesc& d);
bool readPackagesDescriptor(Reader& r, const Tlv& t, MgMgcoPkgsDesc* out);
bool writePackagesDescriptor(Encoder& e, U8 id, const MgMgcoPkgsDesc& d);

// ---- ber_ind_audit.cpp: what a version 2 audit names one by one ----
bool readIndAuditParameters(Reader& r, const Tlv& t, MgMgcoIndAudTermAudit* out);
bool writeIndAuditParameter(Encoder& e, const MgMgcoIndAudAuditRetParm& p);

// ---- ber_commands.cpp: commands and their replies ----
bool readCommandRequest(Reader& r, const Tlv& t, MgMgcoCommandReq* out);
bool writeCommandRequest(Encoder& e, const MgMgcoCommandReq& c);
bool readCommandReply(Reader& r, const Tlv& t, MgMgcoCmdReply* out);
bool writeCommandReply(Encoder& e, const MgMgcoCmdReply& c);

// ---- ber_service_change.cpp ----
bool readServiceChangeParm(Reader& r, const Tlv& t, MgMgcoSvcChgPar* out);
bool writeServiceChangeParm(Encoder& e, U8 id, const MgMgcoSvcChgPar& p);
bool readServiceChangeResult(Reader& r, const Tlv& t, MgMgcoSvcChgRes* out);
bool writeServiceChangeResult(Encoder& e, U8 id, const MgMgcoSvcChgRes& res);

// ---- ber_actions.cpp: actions and contexts ----
bool readActionRequest(Reader& r, const Tlv& t, MgMgcoActionReq* out);
bool writeActionRequest(Encoder& e, const MgMgcoActionReq& a);
bool readActionReply(Reader& r, const Tlv& t, MgMgcoActnReply* out);
bool writeActionReply(Encoder& e, const MgMgcoActnReply& a);

// A list the records carry, written as a SEQUENCE OF under id: each(elem)
// for every element, a null element refused; the writing stops once it is
// longer than a message may be.
template <class T, class F>
bool writeEach(Encoder& e, U8 id, const TknU16& num, T* const* arr, F each) {
  Scope s(e.w, id);
  for (U32 i = 0; num.pres && i < num.val; ++i) {
    if (!arr || !arr[i] || !each(*arr[i])) return e.refuse("list element missing");
    if (e.w.written() > kMaxMessageBytes) return e.tooLong();
  }
  return true;
}

// A StreamID (INTEGER 0..65535).
inline bool readStreamId(Reader& r, const Tlv& t, TknU16* out) { return readTkn(r, t, out); }

}  // namespace mgkit::codec::ber
