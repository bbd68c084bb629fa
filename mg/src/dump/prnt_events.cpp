// Printers of requested, embedded and observed events.
#include "printers.h"

using namespace zlq::dump;

namespace {

// Dumps requested, embedded and observed event structures to a stdio stream as labelled text.
// Descriptor printers lead to list printers, list printers to event printers, and those to
// parameter printers, with the p:: handlers naming the nested structure at each step.
// Type-selected parameters go through choice, optional structures through presence, and both hand
// the callback an Out that collects the result. Every extern "C" printer here returns 0 for a null
// structure or stream before touching either. keepActive turns a flag into a word, so 0 gives
// FALSE and 1 or 2 gives TRUE, with the newline included.
const char* keepActive(U8 ka) { return ka ? "TRUE\n" : "FALSE\n"; }

}  // namespace

extern "C" {

// The callback reads only the member of u that matches the type, and returns true once it has
// handled it. For an unlisted value it returns false without writing anything itself, so a new
// parameter kind needs its own case here.
S16 mgAccEvntPrntMgMgcoEvtParSec(const MgMgcoEvtParSec* x, FILE* fp) {
  if (!x || !fp) return 0;
  return choice(fp, "\n Type: ", x->type, [&](Out& o, U8 t) {
    switch (t) {
      case MGT_EVTPARSEC_OTHER:
        o.put("\n Other: \n", p::EvtOther, x->u.other);
        return true;
      case MGT_EVTPARSEC_STREAMID:
        o.put("\n Stream ID: \n", p::TknU16, x->u.streamId);
        return true;
      case MGT_EVTPARSEC_EMBSIG:
        o.put("\n Embed with Signals: \n", p::SignalsDesc, x->u.embSig);
        return true;
      case MGT_EVTPARSEC_DIGMAP:
        o.put("\n EvtParm Digit Map: \n", p::EvtDM, x->u.dm);
        return true;
      // ka is a bare flag rather than a token with a handler, so it is written as literal text;
      // keepActive already ends the line.
      case MGT_EVTPARSEC_KEEPACTIVE:
        o.lit("\n Keep Active ").lit(keepActive(x->u.ka));
        return true;
    }
    return false;
  });
}

S16 mgAccEvntPrntMgMgcoEvtParSecLst(const MgMgcoEvtParSecLst* x, FILE* fp) {
  if (!x || !fp) return 0;
  const ElemHdr item{"\n Item: ", "\n"};
  return plainList(fp, x->num, x->parms, "\n Number of Items: ", &item, p::EvtParSec);
}

S16 mgAccEvntPrntMgMgcoEvtSec(const MgMgcoEvtSec* x, FILE* fp) {
  if (!x || !fp) return 0;
  Out o(fp);
  // The package header goes to the same Out as the fields below, so its text comes before the name
  // and its outcome is part of the rc() returned.
  packageHeader(o, x->pkg);
  return o.put("\n Package Name: ", p::Name, x->name)
      .put("\n Paramter List: \n", p::EvtParSecLst, x->pl)
      .rc();
}

S16 mgAccEvntPrntMgMgcoEvtSecLst(const MgMgcoEvtSecLst* x, FILE* fp) {
  if (!x || !fp) return 0;
  const ElemHdr item{"\n Item: "};
  return plainList(fp, x->num, x->evts, "\n Number of Items: ", &item, p::EvtSec);
}

// Shared by two parameter kinds: reached directly when the embedded event has no signals, and
// through EmbWithSig when it has them.
S16 mgAccEvntPrntMgMgcoEmbedFirst(const MgMgcoEmbedFirst* x, FILE* fp) {
  if (!x || !fp) return 0;
  return presence(fp, x->pres, [&](Out& o) {
    o.put("\n Request ID: ", p::RequestId, x->reqId).put("\n Event SECLST: ", p::EvtSecLst, x->sl);
  });
}

S16 mgAccEvntPrntMgMgcoEmbWithSig(const MgMgcoEmbWithSig* x, FILE* fp) {
  if (!x || !fp) return 0;
  return presence(fp, x->pres, [&](Out& o) {
    o.put("\n Signals Descriptor: \n", p::SignalsDesc, x->sig)
        .put("\n Embed First: \n", p::EmbedFirst, x->emb);
  });
}

// Top-level counterpart of EvtParSec. Embedding an event list is possible only here; the secondary
// form offers signals alone, which keeps the nesting finite.
S16 mgAccEvntPrntMgMgcoEvtPar(const MgMgcoEvtPar* x, FILE* fp) {
  if (!x || !fp) return 0;
  return choice(fp, "\n Type: ", x->type, [&](Out& o, U8 t) {
    switch (t) {
      case MGT_EVTPAR_OTHER:
        o.put("\n EvtParm Other: ", p::EvtOther, x->u.other);
        return true;
      case MGT_EVTPAR_STREAMID:
        o.put("\n EvtParm Stream ID: \n", p::TknU16, x->u.streamId);
        return true;
      case MGT_EVTPAR_EMBWITHSIG:
        o.put("\n EvtParm Embed with Signals: \n", p::EmbWithSig, x->u.embWithSig);
        return true;
      case MGT_EVTPAR_EMBNOSIG:
        o.put("\n EvtParm Embed no signals: \n", p::EmbedFirst, x->u.embNoSig);
        return true;
      case MGT_EVTPAR_DIGMAP:
        o.put("\n EvtParm Digit Map: \n", p::EvtDM, x->u.dm);
        return true;
      case MGT_EVTPAR_KEEPACTIVE:
        o.lit("\n EvtParm Keep Active ").lit(keepActive(x->u.ka));
        return true;
    }
    return false;
  });
}

// " 0 Items " only without a count: a present count of 0 is printed.
S16 mgAccEvntPrntMgMgcoEvtParLst(const MgMgcoEvtParLst* x, FILE* fp) {
  if (!x || !fp) return 0;
  // An absent count ends the dump before parms is looked at, and still counts as success.
  if (!x->num.pres) {
    std::fputs(" 0 Items ", fp);
    return 0;
  }
  // elements takes no label, unlike plainList, so the label, the count and the closing word are
  // written first. They go straight to fp, and must stay ahead of the elements call to keep the
  // text in order.
  std::fputs("\n Number of Event Parameter List: ", fp);
  mgAccEvntPrntTknU16(&x->num, fp);
  std::fputs(" Items ", fp);
  const ElemHdr item{"\n\n Event Parameter: "};
  return elements(fp, x->num, x->parms, &item, p::EvtPar);
}

// There is no presence token to test, so any non-null event gets its package header, name and
// parameter list attempted.
S16 mgAccEvntPrntMgMgcoReqEvt(const MgMgcoReqEvt* x, FILE* fp) {
  if (!x || !fp) return 0;
  Out o(fp);
  packageHeader(o, x->pkg);
  return o.put("\n Name: ", p::Name, x->name).put("\n Event Parameter List: ", p::EvtParLst, x->pl).rc();
}

S16 mgAccEvntPrntMgMgcoEvtLst(const MgMgcoEvtLst* x, FILE* fp) {
  if (!x || !fp) return 0;
  return shortList(fp, x->num, x->revts, "\n Number of Event List: ", {"\n\n Request Event:", ": "},
                   p::ReqEvt);
}

S16 mgAccEvntPrntMgMgcoReqEvtDesc(const MgMgcoReqEvtDesc* x, FILE* fp) {
  if (!x || !fp) return 0;
  return presence(fp, x->pres, [&](Out& o) {
    o.put("\n Request ID: ", p::RequestId, x->reqId).put("\n Event List: ", p::EvtLst, x->el);
  });
}

// Elements are printed with the same handler as the requested event list, so a change to ReqEvt
// alters both dumps.
S16 mgAccEvntPrntMgMgcoEvBufDesc(const MgMgcoEvBufDesc* x, FILE* fp) {
  if (!x || !fp) return 0;
  return shortList(fp, x->num, x->evts,
                   "\n Number of Event Descriptors: ", {"\n\n Event Buffer Descriptor Item: "}, p::ReqEvt);
}

S16 mgAccEvntPrntMgMgcoObsEvt(const MgMgcoObsEvt* x, FILE* fp) {
  if (!x || !fp) return 0;
  return presence(fp, x->pres, [&](Out& o) {
    o.put("\n Time Stamp: ", p::TimeStamp, x->time);
    // The header is written inside the callback, between the time stamp and the name, so it
    // belongs to the part governed by pres.
    packageHeader(o, x->pkg);
    o.put("\n Package Name: \n", p::Name, x->name).put("\n Event Parameter List: ", p::EvtParLst, x->pl);
  });
}

S16 mgAccEvntPrntMgMgcoObsEvtLst(const MgMgcoObsEvtLst* x, FILE* fp) {
  if (!x || !fp) return 0;
  return shortList(fp, x->num, x->evts, "\n Number of Observed Events: ", {"\n\n Observed Event: "},
                   p::ObsEvt);
}

S16 mgAccEvntPrntMgMgcoObsEvtDesc(const MgMgcoObsEvtDesc* x, FILE* fp) {
  if (!x || !fp) return 0;
  return presence(fp, x->pres, [&](Out& o) {
    o.put("\n Request ID: ", p::RequestId, x->reqId).put("\n Observed Event List: ", p::ObsEvtLst, x->el);
  });
}

}  // extern "C"
