// The writer of H.248 text: the records of mgco.h in, compact text out
// (short tokens, no white space but the header's and a line end before an
// SDP), no longer than the decoder reads. One method a construct,
// in one file per group of constructs (text_encode_*.cpp). Every name,
// string and number is checked against what the decoder reads back before
// it is written; what has no form in text, or would read back otherwise,
// is refused with a Failure.
#pragma once

#include <cstring>
#include <string>
#include <string_view>

#include "h248/codec/text_scanner.h"
#include "h248/codec/text_tokens.h"
#include "mgkit/mgco.h"

namespace mgkit::codec::text {

class Encoder {
 public:
  // Writes into [begin, end): the most one message may hold; the buffer
  // goes on for kSlack bytes after end, for the writes of a few bytes that
  // check the bound before they write, not after.
  static constexpr size_t kSlack = 16;
  Encoder(char* begin, char* end) : begin_(begin), cur_(begin), end_(end) {}

  void message(const MgMgcoMsg& m);
  // The text, once it is no longer than the most a message may hold.
  std::string_view written() const {
    if (cur_ > end_) tooLong();
    return {begin_, static_cast<size_t>(cur_ - begin_)};
  }

 private:
  // ---- output (text_encoder.cpp) ----
  void put(char c) {
    if (cur_ > end_) tooLong();
    *cur_++ = c;
  }
  // The loops below write through a local pointer: a store through a
  // char* could change cur_ itself, so the compiler would reload it each
  // time.
  void put(std::string_view s) {
    if (cur_ > end_ || s.size() > static_cast<size_t>(end_ - cur_)) tooLong();
    if (s.size() > 16) {
      std::memcpy(cur_, s.data(), s.size());
      cur_ += s.size();
      return;
    }
    char* p = cur_;
    for (char c : s) *p++ = c;  // most writes are a few bytes: no call
    cur_ = p;
  }
  void put(Tok t) {
    const ShortForm& f = shortFormOf(t);
    if (cur_ > end_) tooLong();
    std::memcpy(cur_, f.text, sizeof f.text);
    cur_ += f.len;
  }
  // Writes s when each byte is of the given classes, else refuses it.
  // Writes s when each of its bytes is of the class (one CharClass bit),
  // else refuses it.
  void putChecked(std::string_view s, uint16_t cls, const char* what) {
    if (!allOf(s, cls)) invalid(what);
    put(s);
  }
  void put(Tok t, char c) {
    put(t);
    put(c);
  }
  void num(U32 v);
  void hex(U32 v);
  [[noreturn]] void fail(U16 code, const char* text) const {
    throw Failure{code, text, static_cast<size_t>(cur_ - begin_)};
  }
  [[noreturn]] void tooLong() const;
  [[noreturn]] void invalid(const char* text) const { fail(kSyntaxErrorInMessage, text); }
  [[noreturn]] void noTextForm(const char* text) const { fail(kNotImplemented, text); }
  void needVersion2(const char* what) const;
  static bool has(const TknU16& num) { return num.pres && num.val; }
  static std::string_view bytes(const TknStrOSXL& t) {
    if (!t.pres || !t.val) return {};
    return {reinterpret_cast<const char*>(t.val), t.len};
  }
  // Writes each element with f, commas between; refuses an absent or empty list
  // or a null element.
  template <class T, class F>
  void list(const TknU16& num, T* const* arr, const char* what, F f) {
    if (!has(num) || !arr) invalid(what);
    for (U16 i = 0; i < num.val; ++i) {
      if (!arr[i]) invalid(what);
      if (i) put(',');
      f(*arr[i]);
    }
  }

  // ---- message, transactions, actions, commands (text_encoder.cpp) ----
  void authHeader(const MgMgcoAuthHdr& ah);
  void transaction(const MgMgcoTxn& t);
  U32 transId(const MgMgcoTransId& id);
  void contextId(const MgMgcoContextId& id);
  void actionRequest(const MgMgcoActionReq& a);
  void actionReply(const MgMgcoActnReply& a);
  bool contextProps(const MgMgcoContextProps& p);  // true when it wrote any
  void topology(const MgMgcoTopoDesc& d);
  void commandRequest(const MgMgcoCommandReq& c);
  void ammRequest(Tok t, const MgMgcoAmmReq& r);
  void subAudRequest(Tok t, const MgMgcoSubAudReq& r);
  void commandReply(const MgMgcoCmdReply& c);
  void ammsReply(Tok t, const MgMgcoAmmsReply& r);
  void auditReply(Tok t, const MgMgcoAuditReply& r);

  // ---- names, values, small constructs (text_encode_terms.cpp) ----
  void termId(const MgMgcoTermId& id);
  void oneTermId(const MgMgcoTermIdLst& l);   // "=" and the one termination text carries
  void termIdList(const MgMgcoTermIdLst& l);  // "{" ids "}"
  void pkgdName(const MgMgcoPkg& pkg, const MgMgcoName& item);
  void sigName(const MgMgcoSigName& n) { pkgdName(n.pkg, n.name); }
  void name(const MgMgcoName& n);
  void name(const TknStrOSXL& t);
  void value(const MgMgcoValue& v);
  void parmValue(const MgMgcoParmValue& v);
  void valueList(const MgMgcoValLst& l);
  void propertyParm(const MgMgcoPropParm& p);
  void quoted(std::string_view s);
  void errorDescriptor(const MgMgcoErrDesc& e);
  void timeStamp(const MgMgcoTimeStamp& t);
  void extensionName(const MgMgcoNonStdId& id);
  void requestId(const MgMgcoRequestId& id);
  void mid(const MgMgcoMid& m);

  // ---- descriptors (text_encode_descriptors.cpp) ----
  template <class D>
  void descriptor(const D& d);  // the descriptors commands and audit results share
  void mediaDescriptor(const MgMgcoMediaDesc& m);
  void streamParms(const MgMgcoStreamParm& sp);
  void localControl(const MgMgcoLclCtlDesc& l);
  void localDescriptor(Tok t, const MgMgcoLocalDesc& d);
  void terminationState(const MgMgcoTermStateDesc& t);
  void modemDescriptor(const MgMgcoModemDesc& m);
  void muxDescriptor(const MgMgcoMuxDesc& m);
  void statistics(const MgMgcoStatsDesc& s);
  void packages(const MgMgcoPkgsDesc& p);
  void packagesItem(const MgMgcoPkgsItem& i);
  void digitMapDescriptor(const MgMgcoDigMapDesc& d);
  void digitMapValue(const MgMgcoDigMapVal& v);

  // ---- events and signals (text_encode_events.cpp) ----
  void eventsDescriptor(const MgMgcoReqEvtDesc& e);
  void requestedEvent(const MgMgcoReqEvt& e);
  void embedFirst(const MgMgcoEmbedFirst& f);
  template <class P>
  bool eventParameter(const P& p);  // what both event levels share
  void eventDigitMap(const MgMgcoEvtDM& dm);
  void eventSpecParms(const MgMgcoEvtParLst& pl);
  void eventBuffer(const MgMgcoEvBufDesc& b);
  void observedEvents(const MgMgcoObsEvtDesc& o);
  void signalsDescriptor(const MgMgcoSignalsDesc& s);
  void signalRequest(const MgMgcoSignalsReq& r);
  void sigParameter(const MgMgcoSigPar& p);

  // ---- audit and ServiceChange (text_encode_audit.cpp) ----
  void auditDescriptor(const MgMgcoAuditDesc& a);
  Tok auditToken(U8 type) const;
  void indAudParm(const MgMgcoIndAudAuditRetParm& p);
  void indAudStreamParm(const MgMgcoIndAudStreamParm& sp);
  void indAudLocalControl(const MgMgcoIndAudLclCtlDesc& l);
  void indAudSignalRequest(const MgMgcoIndAudSigReq& r);
  void auditItem(const MgMgcoAuditItem& item);
  void terminationAudit(const MgMgcoTermAuditRes& a);
  void serviceChangeRequest(const MgMgcoSvcChgReq& r);
  void serviceChangeReply(const MgMgcoSvcChgReply& r);
  void serviceChangeCommon(const MgMgcoMid& addr, const MgMgcoMid& mgcId, const MgMgcoSvcChgProf& prof,
                           const TknU8& ver, const MgMgcoTimeStamp& time, bool& first);

  char* begin_;
  char* cur_;
  char* end_;
  U8 version_ = 1;
};

}  // namespace mgkit::codec::text
