// Printers of individual audit requests (what an audit descriptor asks for)
// and of audit items. They write no labels of their own except where noted.
#include "printers.h"

using namespace zlq::dump;

extern "C" {

// Dumps the selectors of an audit request, meaning which properties, streams, signals, events or
// packages are asked about, and the audit items that carry them. Control starts at the audit item,
// passes through the termination audit list to one return parameter per entry, and branches there
// by descriptor type into media, event, signal, statistics or package selectors. The lower
// printers pass handlers without labels, so the order of the put calls is what gives their output
// its meaning. Labels appear at the upper levels and in the package item. Every printer returns 0
// at once for a null structure or stream.
S16 mgAccEvntPrntMgMgcoIndAudPropParm(const MgMgcoIndAudPropParm* x, FILE* fp) {
  if (!x || !fp) return 0;
  return Out(fp).put(p::SigName, x->name).put(p::PropParm, x->parm).rc();
}

S16 mgAccEvntPrntMgMgcoIndAudPropParmLst(const MgMgcoIndAudPropParmLst* x, FILE* fp) {
  if (!x || !fp) return 0;
  // bareList is given neither a count label nor an item header, so this printer contributes no
  // text of its own around the parameters.
  return bareList(fp, x->num, x->parms, p::IndAudPropParm);
}

S16 mgAccEvntPrntMgMgcoIndAudPropGrp(const MgMgcoIndAudPropGrp* x, FILE* fp) {
  if (!x || !fp) return 0;
  // The group id is written ahead of its parameters; with no labels, swapping the two would change
  // how the dump reads.
  return presence(fp, x->pres, [&](Out& o) { o.put(p::TknU16, x->grpId).put(p::IndAudPropParmLst, x->lst); });
}

S16 mgAccEvntPrntMgMgcoIndAudStreamMode(const MgMgcoIndAudStreamMode* x, FILE* fp) {
  if (!x || !fp) return 0;
  return presence(fp, x->pres, [&](Out& o) { o.put(p::TknU8, x->val); });
}

S16 mgAccEvntPrntMgMgcoIndAudSvcState(const MgMgcoIndAudSvcState* x, FILE* fp) {
  if (!x || !fp) return 0;
  return presence(fp, x->pres, [&](Out& o) { o.put(p::TknU8, x->val); });
}

S16 mgAccEvntPrntMgMgcoIndAudLocalParm(const MgMgcoIndAudLocalParm* x, FILE* fp) {
  if (!x || !fp) return 0;
  // The null label means no type caption is supplied, in contrast to the media printer for the
  // same MGT_LCLPARM_ values. The callback returns false for a value outside the four cases and
  // has then written nothing.
  return choice(fp, nullptr, x->type, [&](Out& o, U8 t) {
    switch (t) {
      case MGT_LCLPARM_MODE:
        // The mode is a structure with its own presence token here, so it needs a dedicated
        // handler, while the two reserve flags below are plain one-byte tokens.
        o.put(p::IndAudStreamMode, x->u.mode);
        return true;
      case MGT_LCLPARM_RESVAL:
        o.put(p::TknU8, x->u.resVal);
        return true;
      case MGT_LCLPARM_RESGRP:
        o.put(p::TknU8, x->u.resGrp);
        return true;
      case MGT_LCLPARM_PROPPARM:
        o.put(p::IndAudPropParm, x->u.propParm);
        return true;
    }
    return false;
  });
}

S16 mgAccEvntPrntMgMgcoIndAudLclCtlDesc(const MgMgcoIndAudLclCtlDesc* x, FILE* fp) {
  if (!x || !fp) return 0;
  return bareList(fp, x->num, x->parms, p::IndAudLocalParm);
}

S16 mgAccEvntPrntMgMgcoIndAudLocalDesc(const MgMgcoIndAudLocalDesc* x, FILE* fp) {
  if (!x || !fp) return 0;
  // The sdp buffer is handed to a printer here, before the additional parameters. addParms is a
  // single property group, not a list of groups.
  return presence(fp, x->pres, [&](Out& o) { o.put(p::TknBuf, x->sdp).put(p::IndAudPropGrp, x->addParms); });
}

S16 mgAccEvntPrntMgMgcoIndAudStreamParm(const MgMgcoIndAudStreamParm* x, FILE* fp) {
  if (!x || !fp) return 0;
  return presence(fp, x->pres, [&](Out& o) {
    // Local and remote share one handler and get no label, so their position is the only thing set
    // here that tells them apart. Keep the order local control, local, remote, statistics.
    o.put(p::IndAudLclCtlDesc, x->localControl)
        .put(p::IndAudLocalDesc, x->local)
        .put(p::IndAudLocalDesc, x->remote)
        .put(p::SigName, x->statistics);
  });
}

S16 mgAccEvntPrntMgMgcoIndAudStreamDesc(const MgMgcoIndAudStreamDesc* x, FILE* fp) {
  if (!x || !fp) return 0;
  // The stream id precedes the parameters so that a reader can tell which stream the unlabelled
  // values after it belong to.
  return presence(fp, x->pres,
                  [&](Out& o) { o.put(p::TknU16, x->streamId).put(p::IndAudStreamParm, x->streamParm); });
}

S16 mgAccEvntPrntMgMgcoIndAudTermStateParm(const MgMgcoIndAudTermStateParm* x, FILE* fp) {
  if (!x || !fp) return 0;
  // Buffer control is a plain token, but service state is wrapped in a structure with its own
  // presence token, so the two cases use different handlers.
  return choice(fp, nullptr, x->type, [&](Out& o, U8 t) {
    switch (t) {
      case MGT_TERMSTPARM_EVTBUFCTL:
        o.put(p::TknU8, x->u.evtBufCtl);
        return true;
      case MGT_TERMSTPARM_SVCSTATE:
        o.put(p::IndAudSvcState, x->u.svcState);
        return true;
      case MGT_TERMSTPARM_PROPPARM:
        o.put(p::IndAudPropParm, x->u.propParm);
        return true;
    }
    return false;
  });
}

S16 mgAccEvntPrntMgMgcoIndAudTermStateDesc(const MgMgcoIndAudTermStateDesc* x, FILE* fp) {
  if (!x || !fp) return 0;
  return bareList(fp, x->num, x->parms, p::IndAudTermStateParm);
}

// One entry of the media selector list. Local and remote again use the same handler, and the
// callback adds nothing to mark which of the two was chosen.
S16 mgAccEvntPrntMgMgcoIndAudMediaParm(const MgMgcoIndAudMediaParm* x, FILE* fp) {
  if (!x || !fp) return 0;
  return choice(fp, nullptr, x->type, [&](Out& o, U8 t) {
    switch (t) {
      case MGT_MEDIAPAR_LOCCTL:
        o.put(p::IndAudLclCtlDesc, x->u.locCtl);
        return true;
      case MGT_MEDIAPAR_LOCAL:
        o.put(p::IndAudLocalDesc, x->u.local);
        return true;
      case MGT_MEDIAPAR_REMOTE:
        o.put(p::IndAudLocalDesc, x->u.remote);
        return true;
      case MGT_MEDIAPAR_STRPAR:
        o.put(p::IndAudStreamDesc, x->u.stream);
        return true;
      case MGT_MEDIAPAR_TERMST:
        o.put(p::IndAudTermStateDesc, x->u.termState);
        return true;
      // This constant comes from a different name family but shares the switch with the
      // MGT_MEDIAPAR_ values. Its value must differ from theirs, or the duplicate case label will
      // not compile.
      case MGT_INDAUDMEDIAPAR_STATS:
        o.put(p::SigName, x->u.stats);
        return true;
    }
    return false;
  });
}

S16 mgAccEvntPrntMgMgcoIndAudMediaDesc(const MgMgcoIndAudMediaDesc* x, FILE* fp) {
  if (!x || !fp) return 0;
  return bareList(fp, x->num, x->parms, p::IndAudMediaParm);
}

S16 mgAccEvntPrntMgMgcoIndAudSigPar(const MgMgcoIndAudSigPar* x, FILE* fp) {
  if (!x || !fp) return 0;
  // A signal parameter is selected either by stream id or by request id, never both, since one
  // type value picks a single case.
  return choice(fp, nullptr, x->type, [&](Out& o, U8 t) {
    switch (t) {
      case MGT_INDAUDSIGPAR_STREAMID:
        o.put(p::TknU16, x->u.streamId);
        return true;
      case MGT_INDAUDSIGPAR_REQID:
        o.put(p::RequestId, x->u.reqId);
        return true;
    }
    return false;
  });
}

S16 mgAccEvntPrntMgMgcoIndAudSigParLst(const MgMgcoIndAudSigParLst* x, FILE* fp) {
  if (!x || !fp) return 0;
  return bareList(fp, x->num, x->parms, p::IndAudSigPar);
}

S16 mgAccEvntPrntMgMgcoIndAudSigReq(const MgMgcoIndAudSigReq* x, FILE* fp) {
  if (!x || !fp) return 0;
  // The temporary Out lives until the end of the full expression, so rc() is read while it still
  // exists. Splitting the chain would need a named Out, as in the printers that call
  // packageHeader.
  return Out(fp).put(p::SigName, x->name).put(p::IndAudSigParLst, x->pl).rc();
}

S16 mgAccEvntPrntMgMgcoIndAudSigLst(const MgMgcoIndAudSigLst* x, FILE* fp) {
  if (!x || !fp) return 0;
  // The list id is followed by one signal request, not by a counted list, so no list helper is
  // involved.
  return Out(fp).put(p::TknU16, x->id).put(p::IndAudSigReq, x->req).rc();
}

S16 mgAccEvntPrntMgMgcoIndAudSignalsDesc(const MgMgcoIndAudSignalsDesc* x, FILE* fp) {
  if (!x || !fp) return 0;
  // Chooses between a lone signal request and a signal list; the list form ends up in the same
  // request printer after its id.
  return choice(fp, nullptr, x->type, [&](Out& o, U8 t) {
    switch (t) {
      case MGT_INDAUDSIG_REQ:
        o.put(p::IndAudSigReq, x->u.req);
        return true;
      case MGT_INDAUDSIG_LST:
        o.put(p::IndAudSigLst, x->u.lst);
        return true;
    }
    return false;
  });
}

S16 mgAccEvntPrntMgMgcoIndAudEvtsDesc(const MgMgcoIndAudEvtsDesc* x, FILE* fp) {
  if (!x || !fp) return 0;
  return presence(fp, x->pres, [&](Out& o) {
    // Request id, package name and stream id are put unconditionally once the callback runs; it
    // tests none of them itself.
    o.put(p::RequestId, x->reqId).put(p::SigName, x->pkgdName).put(p::TknU16, x->streamId);
  });
}

S16 mgAccEvntPrntMgMgcoIndAudEventSpecParm(const MgMgcoIndAudEventSpecParm* x, FILE* fp) {
  if (!x || !fp) return 0;
  return choice(fp, nullptr, x->type, [&](Out& o, U8 t) {
    switch (t) {
      case MGT_EVTSPECPARM_NAME:
        o.put(p::Name, x->u.name);
        return true;
      case MGT_EVTSPECPARM_STREAMID:
        o.put(p::TknU16, x->u.streamId);
        return true;
    }
    return false;
  });
}

S16 mgAccEvntPrntMgMgcoIndAudEventSpecParmLst(const MgMgcoIndAudEventSpecParmLst* x, FILE* fp) {
  if (!x || !fp) return 0;
  return bareList(fp, x->num, x->parms, p::IndAudEventSpecParm);
}

S16 mgAccEvntPrntMgMgcoIndAudEvtBufferDesc(const MgMgcoIndAudEvtBufferDesc* x, FILE* fp) {
  if (!x || !fp) return 0;
  Out o(fp);
  // packageHeader needs an Out to write to, so a named one is created and then reused for the
  // chain. No presence token guards this descriptor.
  packageHeader(o, x->pkg);
  return o.put(p::Name, x->name).put(p::IndAudEventSpecParmLst, x->lst).rc();
}

S16 mgAccEvntPrntMgMgcoPkgsItem(const MgMgcoPkgsItem* x, FILE* fp) {
  if (!x || !fp) return 0;
  return presence(fp, x->pres, [&](Out& o) {
    o.put("\n Parameter Name: ", p::Name, x->name).put("\n parameter version: ", p::TknU16, x->ver);
  });
}

// Nothing at all, not even the label, without a type.
S16 mgAccEvntPrntMgMgcoIndAudAuditRetParm(const MgMgcoIndAudAuditRetParm* x, FILE* fp) {
  // The tests run left to right, so type is read only after x is known to be non-null. The
  // presence test has to come before choice, which is handed the caption.
  if (!x || !fp || !x->type.pres) return 0;
  return choice(fp, "\n Type: ", x->type, [&](Out& o, U8 t) {
    switch (t) {
      case MGT_MEDIADESC:
        o.put("\n Media Descriptor:", p::IndAudMediaDesc, x->u.media);
        return true;
      case MGT_REQEVTDESC:
        o.put("\n Event Descriptor:", p::IndAudEvtsDesc, x->u.evts);
        return true;
      case MGT_EVBUFDESC:
        o.put("\n Event Buffer Descriptor:", p::IndAudEvtBufferDesc, x->u.evBuf);
        return true;
      case MGT_SIGNALSDESC:
        o.put("\n Signals Descriptor:", p::IndAudSignalsDesc, x->u.sig);
        return true;
      case MGT_DIGMAPDESC:
        // A digit map is selected by name alone, so the ordinary name handler is enough and no
        // selector structure exists for it.
        o.put("\n Digit Map Descriptor: ", p::Name, x->u.dm);
        return true;
      case MGT_STATSDESC:
        o.put("\n Statistics Descriptor:", p::SigName, x->u.stats);
        return true;
      case MGT_PKGSDESC:
        // The package selector is a single item holding a name and a version, and that item writes
        // its own labels.
        o.put("\n Package Descriptor:", p::PkgsItem, x->u.pkgs);
        return true;
    }
    return false;
  });
}

// Nothing at all without a count.
S16 mgAccEvntPrntMgMgcoIndAudTermAudit(const MgMgcoIndAudTermAudit* x, FILE* fp) {
  // Checking num.pres here, after the null tests, keeps the caption out of the dump as well as the
  // items. A count that is present with value 0 still goes on to plainList.
  if (!x || !fp || !x->num.pres) return 0;
  const ElemHdr item{"\n Item: ", "\n"};
  return plainList(fp, x->num, x->parms, "\n Number of IndAuddescriptors: ", &item, p::IndAudAuditRetParm);
}

S16 mgAccEvntPrntMgMgcoAuditItem(const MgMgcoAuditItem* x, FILE* fp) {
  if (!x || !fp) return 0;
  Out o(fp);
  o.put("\n audit Item:", p::TknU8, x->type);
  // termAudit is read only for this type value. For another value the type itself is the whole
  // output, and rc() covers either path.
  if (x->type.val == MGT_AUDITITEM_TERMAUDIT)
    o.put("\n Termination Audit: ", p::IndAudTermAudit, x->termAudit);
  return o.rc();
}

}  // extern "C"
