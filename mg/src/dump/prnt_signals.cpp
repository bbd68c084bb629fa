// Printers of extensions, modem and multiplex descriptors, signals and
// digit maps.
#include "printers.h"

using namespace zlq::dump;

extern "C" {

// The parameter value is a full ParmValue, so an extension can carry a relation, a list or a range
// and not just one number.
S16 mgAccEvntPrntMgMgcoNonStdExtn(const MgMgcoNonStdExtn* x, FILE* fp) {
  if (!x || !fp) return 0;
  return presence(fp, x->pres, [&](Out& o) {
    o.put("\n Non Standard ID: ", p::NonStdId, x->id).put("\n Parameter Value: ", p::ParmValue, x->val);
  });
}

S16 mgAccEvntPrntMgMgcoModemDesc(const MgMgcoModemDesc* x, FILE* fp) {
  if (!x || !fp) return 0;
  return presence(fp, x->pres, [&](Out& o) {
    o.put("\n Modem Type List: ", p::ModemTypeLst, x->mtl)
        .put("\n Property Parameter List: ", p::PropParmLst, x->mpl)
        .put("\n Non Standard Extension: ", p::NonStdExtn, x->extn);
  });
}

// All terminations joined by the multiplex are printed through the list printer, since the
// descriptor means little without the complete set.
S16 mgAccEvntPrntMgMgcoMuxDesc(const MgMgcoMuxDesc* x, FILE* fp) {
  if (!x || !fp) return 0;
  return presence(fp, x->pres, [&](Out& o) {
    o.put("\n Type: ", p::TknU8, x->type)
        .put("\n Parameter ID: ", p::NonStdId, x->id)
        .put("\n Termination ID List: ", p::TermIdLst, x->tl);
  });
}

// This name and value pair also serves the "other" kind of signal parameter, so its labels speak
// of events there too.
S16 mgAccEvntPrntMgMgcoEvtOther(const MgMgcoEvtOther* x, FILE* fp) {
  if (!x || !fp) return 0;
  return Out(fp)
      .put("\n Event Parameter Name: ", p::Name, x->name)
      .put("\n Event Parameter Value: ", p::ParmValue, x->val)
      .rc();
}

// The reasons are bare 8-bit tokens, so the token printer acts as the element printer and no
// record type is involved.
S16 mgAccEvntPrntMgMgcoNtfyCmpl(const MgMgcoNtfyCmpl* x, FILE* fp) {
  if (!x || !fp) return 0;
  return shortList(fp, x->num, x->reasons, "\n Number of Notify Completion: ", {"\n\n Item: ", " "},
                   p::TknU8);
}

S16 mgAccEvntPrntMgMgcoSigPar(const MgMgcoSigPar* x, FILE* fp) {
  if (!x || !fp) return 0;
  // The stream id and the duration are 16-bit tokens, while the signal type is 8-bit; the printers
  // have to match the members. The remaining kinds are a name and value pair, a list and a plain
  // flag.
  return choice(fp, "\n Parameter Type: ", x->type, [&](Out& o, U8 t) {
    switch (t) {
      case MGT_SIGPAR_OTHER:
        o.put("\n Other: ", p::EvtOther, x->u.other);
        return true;
      case MGT_SIGPAR_STREAMID:
        o.put("\n StreamId: ", p::TknU16, x->u.streamId);
        return true;
      case MGT_SIGPAR_TYPE:
        o.put("\n Signal Type: ", p::TknU8, x->u.type);
        return true;
      case MGT_SIGPAR_DURATION:
        o.put("\n Duration: ", p::TknU16, x->u.dura);
        return true;
      case MGT_SIGPAR_NTFYCMPL:
        o.put("\n Notify Completion: ", p::NtfyCmpl, x->u.nc);
        return true;
      case MGT_SIGPAR_KEEPACTIVE:
        // ka is tested directly as a truth value and not printed as a token, so 0 gives FALSE and
        // any other value gives TRUE.
        o.lit("\n Keep Active ").lit(x->u.ka ? "TRUE" : "FALSE");
        return true;
    }
    return false;
  });
}

S16 mgAccEvntPrntMgMgcoSigParLst(const MgMgcoSigParLst* x, FILE* fp) {
  if (!x || !fp) return 0;
  return shortList(fp, x->num, x->parms, "\n Number of Signal Paramer List: ", {"\n\n Signal Parameter: "},
                   p::SigPar);
}

// The name follows the package header without a label of its own, so packageHeader() has to run
// first for the line to make sense.
S16 mgAccEvntPrntMgMgcoSignalsReq(const MgMgcoSignalsReq* x, FILE* fp) {
  if (!x || !fp) return 0;
  Out o(fp);
  packageHeader(o, x->pkg);
  return o.put(p::Name, x->name).put("\n Signals Parameter List: ", p::SigParLst, x->pl).rc();
}

S16 mgAccEvntPrntMgMgcoSignalsReqLst(const MgMgcoSignalsReqLst* x, FILE* fp) {
  if (!x || !fp) return 0;
  // Items::never replaces the default that the other shortList() calls here rely on. Keep the
  // argument when copying or reshaping this call.
  return shortList(fp, x->num, x->reqs, "\n Number of Signals Requests: ", {"\n\n Item: "}, p::SignalsReq,
                   Items::never);
}

S16 mgAccEvntPrntMgMgcoSignalsLst(const MgMgcoSignalsLst* x, FILE* fp) {
  if (!x || !fp) return 0;
  return presence(fp, x->pres, [&](Out& o) {
    o.put("\n Parameter ID: ", p::TknU16, x->id).put("\n Signal Request List: ", p::SignalsReqLst, x->pl);
  });
}

// A signal stands either alone or inside a list with an id; both forms end in the SignalsReq
// printer.
S16 mgAccEvntPrntMgMgcoSignalsParm(const MgMgcoSignalsParm* x, FILE* fp) {
  if (!x || !fp) return 0;
  return choice(fp, "\n Type ([0]MGT_SIGSPAR_LST [1]MGT_SIGSPAR_REQ): ", x->type, [&](Out& o, U8 t) {
    switch (t) {
      case MGT_SIGSPAR_LST:
        o.put("\n Signal Parameter List: ", p::SignalsLst, x->u.lst);
        return true;
      case MGT_SIGSPAR_REQ:
        o.put("\n Signal Request: ", p::SignalsReq, x->u.req);
        return true;
    }
    return false;
  });
}

S16 mgAccEvntPrntMgMgcoSignalsDesc(const MgMgcoSignalsDesc* x, FILE* fp) {
  if (!x || !fp) return 0;
  return presence(fp, x->pres, [&](Out& o) {
    // shortList() writes through fp and reports only by its return value. A nonzero result is
    // passed to o by hand, as otherwise presence() could not learn that an element failed.
    if (shortList(fp, x->num, x->parms, "\n Number of Signals Descriptors: ", {"\n\n Item: "},
                  p::SignalsParm))
      o.stop();
  });
}

// ---- digit maps ----

S16 mgAccEvntPrntMgMgcoDigRng(const MgMgcoDigRng* x, FILE* fp) {
  if (!x || !fp) return 0;
  return presence(fp, x->pres,
                  [&](Out& o) { o.put("\n Low: ", p::TknU8, x->low).put("\n Up: ", p::TknU8, x->up); });
}

// A letter position is a list of ranges. For example, a position that accepts 1 to 3 or 7 to 9 has
// two items, each with its low and up bound.
S16 mgAccEvntPrntMgMgcoDigMapLet(const MgMgcoDigMapLet* x, FILE* fp) {
  if (!x || !fp) return 0;
  const ElemHdr item{"\n Item :", "\n: "};
  return plainList(fp, x->num, x->mapLets, "\n Number of Items: ", &item, p::DigRng);
}

S16 mgAccEvntPrntMgMgcoDigMapRng(const MgMgcoDigMapRng* x, FILE* fp) {
  if (!x || !fp) return 0;
  // No label is passed, because DigStrElem has already written "DIGSTR_RNG" on the line before
  // calling here.
  return choice(fp, nullptr, x->type, [&](Out& o, U8 t) {
    switch (t) {
      // ANY has no member to print, but it must still return true so that it counts as a known
      // type.
      case MGT_DIGMAPRNG_ANY:
        return true;
      case MGT_DIGMAPRNG_LET:
        o.put(p::DigMapLet, x->u.let);
        return true;
    }
    return false;
  });
}

S16 mgAccEvntPrntMgMgcoDigStrElem(const MgMgcoDigStrElem* x, FILE* fp) {
  if (!x || !fp) return 0;
  Out o(fp);
  o.put("\n Type: ", p::TknU8, x->type);
  // The switch is skipped when no type is given, and the dot flag is then still printed. This is
  // why choice() is not used here.
  if (x->type.pres) {
    switch (x->type.val) {
      case MGT_DIGSTR_RNG:
        o.put("\n : DIGSTR_RNG ", p::DigMapRng, x->u.range);
        break;
      case MGT_DIGSTR_LET:
        o.put("\n : DIGSTR_LET ", p::TknU8, x->u.let);
        break;
      default:
        // An unknown element type stops o before the dot line below.
        o.stop();
        break;
    }
  }
  return o.put("\n Dot Optional : ", p::TknPres, x->dot).rc();
}

S16 mgAccEvntPrntMgMgcoDigStr(const MgMgcoDigStr* x, FILE* fp) {
  if (!x || !fp) return 0;
  const ElemHdr item{"\n Item :", "\n: "};
  return plainList(fp, x->num, x->elems, "\n Number of Items: ", &item, p::DigStrElem);
}

// This is the outer of the nested lists: a map holds strings, a string holds elements, and an
// element may hold ranges. A map of 2 strings with 3 elements each prints 2 string items and 6
// element items.
S16 mgAccEvntPrntMgMgcoDigMap(const MgMgcoDigMap* x, FILE* fp) {
  if (!x || !fp) return 0;
  const ElemHdr item{"\n Item :", "\n: "};
  return plainList(fp, x->num, x->ds, "\n Number of Items: ", &item, p::DigStr);
}

S16 mgAccEvntPrntMgMgcoDigMapVal(const MgMgcoDigMapVal* x, FILE* fp) {
  if (!x || !fp) return 0;
  // The map is stored both as the structured list dm and as the string dmIn, and both are printed,
  // so that one can be compared with the other.
  return presence(fp, x->pres, [&](Out& o) {
    o.put("\n Start Timer: ", p::TknU8, x->t)
        .put("\n Short Timer: ", p::TknU8, x->s)
        .put("\n Long Timer: ", p::TknU8, x->l)
        .put("\n z Timer: ", p::TknU8, x->z)
        .put("\n Digit Map: ", p::DigMap, x->dm)
        .put("\n Digit Map In: ", p::OSXL, x->dmIn);
  });
}

S16 mgAccEvntPrntMgMgcoEvtDM(const MgMgcoEvtDM* x, FILE* fp) {
  if (!x || !fp) return 0;
  // An event refers to a digit map by name or carries its value in place, never both, as the two
  // share a union.
  return choice(fp, "\n Type: ", x->type, [&](Out& o, U8 t) {
    switch (t) {
      case MGT_EVTDM_NAME:
        o.put("\n Digit Map Name: \n", p::Name, x->u.name);
        return true;
      case MGT_EVTDM_VAL:
        o.put("\n Digit Map Value: \n", p::DigMapVal, x->u.val);
        return true;
    }
    return false;
  });
}

// Here name and value sit side by side in a record, in contrast to EvtDM, so a descriptor can show
// both.
S16 mgAccEvntPrntMgMgcoDigMapDesc(const MgMgcoDigMapDesc* x, FILE* fp) {
  if (!x || !fp) return 0;
  return presence(fp, x->pres, [&](Out& o) {
    o.put("\n Name: ", p::Name, x->name).put("\n Digit Map Value: ", p::DigMapVal, x->val);
  });
}

}  // extern "C"
