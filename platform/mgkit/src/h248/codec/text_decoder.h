// The parser of H.248 text (Annex B ABNF, versions 1 and 2): recursive
// descent over the scanner, one method a construct, each filling the record
// RECORDS.md names for it from the message's own memory list. Its methods
// live in one file per group of constructs (text_decode_*.cpp).
//
// The grammar does not nest itself: the deepest message it allows is about a
// dozen braces deep (an embedded signal's NotifyCompletion inside an
// embedded event), so the descent is bounded by the grammar; kMaxNesting
// guards it all the same.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "h248/codec/event_arena.h"
#include "h248/codec/mgco_codec.h"
#include "h248/codec/text_scanner.h"
#include "h248/codec/text_tokens.h"
#include "mgkit/mgco.h"

namespace mgkit::codec::text {

// A message over this many bytes is refused before it is read.
inline constexpr size_t kMaxTextMessageBytes = 65536;
// Items of any one list (transactions, actions, commands, descriptors,
// parameters, terminations, digit strings, ...).
inline constexpr U16 kMaxListItems = 1024;
// Braces open at once.
inline constexpr int kMaxNesting = 16;

// Whether text is one whole mId (the header's MID, as the encoder gets it).
bool isMidText(std::string_view text);
// Its canonical text, as codec::canonicalMid.
bool canonicalMid(std::string_view text, std::string* out);

class Decoder {
 public:
  // Reads into msg, whose memory list the arena carves (within its bound).
  Decoder(const U8* data, size_t len, MgMgcoMsg* msg, EventArena& arena) : s_(data, len), msg_(msg), arena_(arena) {}

  // Reads the message's header into the records; throws Failure. A
  // version the records do not carry fails once the mId is read, so that
  // its sender is known.
  void header();
  // Reads the body after the header, each transaction on its own: the
  // fault of one that does not read goes to broken, and reading goes on
  // after its closing brace (see skipTransaction). Throws Failure for a
  // fault outside any transaction.
  void body(std::vector<CodecError>& broken);
  // Reads the whole input as one digit map (the body of a binary
  // DigitMapValue) into v.dm and v.dmIn; throws Failure.
  void digitMapOnly(MgMgcoDigMapVal& v);

 private:
  // ---- memory and lists (text_decoder.cpp) ----
  // Not zeroed: for bytes written whole at once.
  void* allocateRaw(size_t bytes) {
    void* p = arena_.raw(bytes);
    if (!p) noMemory();
    return p;
  }
  void* allocate(size_t bytes) { return std::memset(allocateRaw(bytes), 0, bytes); }
  [[noreturn]] void noMemory() const;  // or the records' bound
  template <class T>
  T* make() {
    return static_cast<T*>(allocate(sizeof(T)));
  }
  // Fills a list of the records in place, one new element at a time: the
  // count token is present from the start, the pointer array grows in the
  // memory list.
  template <class T>
  class ListFill {
   public:
    ListFill(Decoder& d, TknU16& num, T**& arr) : d_(d), num_(num), arr_(arr) {
      num_.pres = PRSNT_NODEF;
      num_.val = 0;
      arr_ = nullptr;
    }
    T* add() {
      if (num_.val == cap_)
        arr_ = reinterpret_cast<T**>(d_.growArray(reinterpret_cast<void**>(arr_), num_.val, &cap_));
      T* e = d_.make<T>();
      arr_[num_.val++] = e;
      return e;
    }
    // Takes the last element out of the list; it stays in the memory list.
    void dropLast() { --num_.val; }
    U16 size() const { return num_.val; }

   private:
    Decoder& d_;
    TknU16& num_;
    T**& arr_;
    U16 cap_ = 0;
  };
  // A pointer array for more than count elements, holding the first count
  // of old; fails past kMaxListItems.
  void** growArray(void** old, U16 count, U16* cap) {
    if (count >= kMaxListItems) tooManyItems();
    U16 more = *cap == 0 ? kFirstListCapacity : static_cast<U16>(*cap * 2);
    if (more > kMaxListItems) more = kMaxListItems;
    auto** arr = static_cast<void**>(allocate(sizeof(void*) * more));
    for (U16 i = 0; i < count; ++i) arr[i] = old[i];
    *cap = more;
    return arr;
  }
  static constexpr U16 kFirstListCapacity = 4;  // most lists are shorter
  [[noreturn]] void tooManyItems() const;
  void str(TknStrOSXL& t, std::string_view bytes) {
    auto* v = static_cast<U8*>(allocateRaw(bytes.size() + 1));
    if (bytes.size() > 16)
      std::memcpy(v, bytes.data(), bytes.size());
    else
      for (size_t i = 0; i < bytes.size(); ++i) v[i] = static_cast<U8>(bytes[i]);
    v[bytes.size()] = 0;
    t.pres = PRSNT_NODEF;
    t.len = static_cast<U16>(bytes.size());  // within the message, under 65536
    t.val = v;
  }
  void strLower(TknStrOSXL& t, std::string_view bytes);

  // ---- scanning helpers (text_decoder.cpp) ----
  std::string_view word() {
    std::string_view w = s_.safeRun();
    if (w.empty()) noWord();
    return w;
  }
  [[noreturn]] void noWord() const;
  // The keyword a word is in this message's version.
  Tok kw(std::string_view word) const {
    Tok t = keyword(word);
    return t != Tok::None && sinceVersion(t) > version_ ? Tok::None : t;
  }
  // LBRKT
  void open() {
    s_.expect('{');
    if (++depth_ > kMaxNesting) tooDeep();
  }
  [[noreturn]] void tooDeep() const;
  // RBRKT
  void close() {
    s_.expect('}');
    --depth_;
  }
  // COMMA: true, or RBRKT: false (both consumed); anything else fails.
  bool next() {
    if (s_.accept(',')) return true;
    if (!s_.accept('}')) s_.failSyntax("expected , or }");
    --depth_;
    return false;
  }
  U32 uint32(std::string_view run);
  U16 uint16(std::string_view run);
  U8 version(std::string_view run);
  void needVersion2(const char* what);
  [[noreturn]] void notCarried(const char* what);
  void once(U8& seen, const char* what);  // at-most-once items held in one field

  // ---- message, transactions, actions (text_decoder.cpp) ----
  void authHeader(MgMgcoAuthHdr& ah);
  // The fault of a transaction of kind t that did not read.
  CodecError transactionFault(const Failure& f, Tok t) const;
  void transaction(Tok t, MgMgcoTxn& txn);
  void transactionRequest(MgMgcoTxnReq& req);
  void transactionReply(MgMgcoTxnReply& rep);
  void responseAck(MgMgcoTxnRspAck& ack);
  U32 transactionId();
  void actionRequest(MgMgcoActionReq& act);
  void actionReply(MgMgcoActnReply& rep);
  void contextId(MgMgcoContextId& id);
  bool contextProperty(Tok t, MgMgcoContextProps& p);
  void contextAudit(MgMgcoContextAudit& a);
  void topology(MgMgcoTopoDescLst& tl);

  // ---- a transaction that did not read (text_decode_skip.cpp) ----
  // Moves past the transaction that starts at start: to after the brace
  // that closes its first one, braces counted outside quoted strings,
  // comments and the octet strings of Local and Remote. False, where it
  // stopped, when the message ends before.
  bool skipTransaction(size_t start);

  // ---- terminations, names, values (text_decode_terms.cpp) ----
  void terminationId(MgMgcoTermId& id);
  void terminationIdAfterEqual(MgMgcoTermIdLst& l);  // EQUAL TerminationID, as a list of one
  void terminationIdList(MgMgcoTermIdLst& l);        // LBRKT TerminationID *(COMMA ...) RBRKT
  void pkgdName(std::string_view run, MgMgcoPkg& pkg, MgMgcoName& name);
  void pkgdName(MgMgcoPkg& pkg, MgMgcoName& name) { pkgdName(word(), pkg, name); }
  void name(MgMgcoName& n, std::string_view run);
  void parmValue(MgMgcoParmValue& v);
  void value(MgMgcoValue& v);
  void valueList(MgMgcoValLst& l, char close);
  void errorDescriptor(MgMgcoErrDesc& e);  // after the Error token
  void timeStamp(MgMgcoTimeStamp& t, std::string_view run);
  void extensionName(MgMgcoNonStdId& id, std::string_view run);
  void midText(TknStrOSXL& t);  // mId as its canonical text, for the header
  void mid(MgMgcoMid& m);       // mId of a ServiceChange
  void propertyParm(MgMgcoPropParm& p, std::string_view run);

  // ---- commands and replies (text_decode_commands.cpp) ----
  void commandRequest(MgMgcoCommandReq& c, std::string_view run, Tok t);  // t: the keyword run is
  void ammRequest(MgMgcoAmmReq& r);
  void notifyRequest(MgMgcoNtfyReq& r);
  void serviceChangeRequest(MgMgcoSvcChgReq& r);
  void serviceChangeParm(Tok t, std::string_view run, MgMgcoSvcChgPar& p, U8 seen[]);
  // The fields a ServiceChange request and its reply share.
  struct ServiceChangeCommon {
    MgMgcoMid& addr;
    MgMgcoMid& mgcId;
    MgMgcoSvcChgProf& prof;
    TknU8& ver;
    MgMgcoTimeStamp& time;
  };
  bool serviceChangeCommon(Tok t, std::string_view run, ServiceChangeCommon c, U8 seen[]);
  void commandReply(MgMgcoCmdReply& c, std::string_view run);
  void auditReply(MgMgcoAuditReply& r);
  void serviceChangeReply(MgMgcoSvcChgReply& r);
  void serviceChangeAddress(MgMgcoMid& m);

  // ---- media, modem, mux (text_decode_media.cpp) ----
  void mediaDescriptor(MgMgcoMediaDesc& m);
  void streamParm(Tok t, MgMgcoStreamParm& sp, U8 seen[]);
  void localControl(MgMgcoLclCtlDesc& l);
  void localDescriptor(MgMgcoLocalDesc& d);
  void terminationState(MgMgcoTermStateDesc& t);
  void modemDescriptor(MgMgcoModemDesc& m);
  void modemType(MgMgcoModemType& t, std::string_view run);
  void muxDescriptor(MgMgcoMuxDesc& m);

  // ---- events, signals (text_decode_events.cpp) ----
  void eventsDescriptor(MgMgcoReqEvtDesc& e);
  void requestId(MgMgcoRequestId& id, std::string_view run);
  void requestedEvent(MgMgcoReqEvt& e, std::string_view run);
  void embed(MgMgcoEvtPar& p);
  void embedFirst(MgMgcoEmbedFirst& f);
  void secondEvent(MgMgcoEvtSec& e, std::string_view run);
  template <class P>
  void eventParameter(Tok t, std::string_view p, P& par, U8 seen[]);  // what both event levels share
  void eventDigitMap(MgMgcoEvtDM& dm);
  void eventSpecParms(MgMgcoEvtParLst& pl);  // stream and other parameters
  void eventBuffer(MgMgcoEvBufDesc& b);
  void observedEvents(MgMgcoObsEvtDesc& o);
  void signalsDescriptor(MgMgcoSignalsDesc& s);
  void signalRequest(MgMgcoSignalsReq& r, std::string_view run);
  void signalList(MgMgcoSignalsLst& l);
  void sigParameter(MgMgcoSigPar& p, std::string_view run, U8 seen[]);

  // ---- digit maps (text_decode_digitmap.cpp) ----
  void digitMapDescriptor(MgMgcoDigMapDesc& d);
  void digitMapValue(MgMgcoDigMapVal& v);
  void digitMap(MgMgcoDigMap& dm, TknStrOSXL& body);
  void digitString(MgMgcoDigStr& ds);
  void digitRange(MgMgcoDigMapRng& r);

  // ---- audit, statistics, packages (text_decode_audit.cpp) ----
  void auditDescriptor(MgMgcoAuditDesc& a);
  bool auditToken(Tok t, U8* type) const;
  // auditItem of a ServiceChange (version 2) after its token t, which names
  // the descriptor type: the token alone, or one individual audit.
  void auditItem(Tok t, U8 type, MgMgcoAuditItem& item);
  void indAudParm(Tok t, MgMgcoIndAudAuditRetParm& p);
  void indAudMedia(MgMgcoIndAudMediaDesc& m);
  void indAudStreamParm(Tok t, MgMgcoIndAudStreamParm& sp);
  void indAudLocalControl(MgMgcoIndAudLclCtlDesc& l);
  void indAudTermState(MgMgcoIndAudTermStateDesc& t);
  void indAudEvents(MgMgcoIndAudEvtsDesc& e);
  void indAudEventBuffer(MgMgcoIndAudEvtBufferDesc& b);
  void indAudSignals(MgMgcoIndAudSignalsDesc& s);
  void indAudSignalRequest(MgMgcoIndAudSigReq& r, std::string_view run);
  void sigName(MgMgcoSigName& n) { pkgdName(n.pkg, n.name); }
  void statistics(MgMgcoStatsDesc& st);
  void packages(MgMgcoPkgsDesc& p);
  void packagesItem(MgMgcoPkgsItem& i, std::string_view run);
  void terminationAudit(MgMgcoTermAuditRes& a);
  bool descriptor(Tok t, MgMgcoAmmDesc& d);  // ammParameter; false when t is none
  // The descriptors that commands and audit results share; false when t is
  // none of them or stands bare where its descriptor needs more.
  template <class D>
  bool commonDescriptor(Tok t, D& d);

  Scanner s_;
  MgMgcoMsg* msg_;
  U8 version_ = 0;
  EventArena& arena_;
  int depth_ = 0;
  bool inTransaction_ = false;
  U32 transId_ = 0;
  // The part of a request being read, as the code of its syntax fault: set
  // as each part begins, read once a fault has unwound (0: none).
  U16 part_ = 0;
};

}  // namespace mgkit::codec::text
