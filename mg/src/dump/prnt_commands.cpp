// Printers of command descriptors, audit results and command requests.
#include "printers.h"
#include "term_first.h"

using namespace zlq::dump;

namespace {

// Prints the request side of a message and the audit results: a transaction request leads through
// actions and commands to their descriptors. Each printer returns 0 at once for a null structure
// or stream. Members go through Out, which writes nothing more once a member printer returns
// non-zero, so an unknown descriptor type deep down comes back as 1 and cuts off what follows on
// the way up. Text written before that stays in the stream. The legend below is the heading for
// both AmmDesc and AudRetParm.
constexpr const char* kDescTypes =
    "([0]MGT_ERRDESC\n [1]MGT_MEDIADESC\n [2]MGT_MODEMDESC\n [3]MGT_MUXDESC\n [4]MGT_REQEVTDESC\n "
    "[5]MGT_EVBUFDESC\n [6]MGT_SIGNALSDESC\n [7]MGT_DIGMAPDESC\n [8]MGT_OBSEVTDESC\n [9]MGT_STATSDESC\n "
    "[10]MGT_PKGSDESC\n [11]MGT_AUDITDESC\n): ";

}  // namespace

extern "C" {

S16 mgAccEvntPrntMgMgcoAuditDesc(const MgMgcoAuditDesc* x, FILE* fp) {
  if (!x || !fp) return 0;
  return presence(fp, x->pres, [&](Out& o) {
    // shortList writes straight to fp and knows nothing of o, so its non-zero result has to be
    // passed on with stop(); otherwise presence would return 0 after a broken list.
    if (shortList(fp, x->num, x->al, "\n Number of Audit Parameters: ", {"\n\n Audit Parameter: "},
                  p::AuditItem))
      o.stop();
  });
}

S16 mgAccEvntPrntMgMgcoStatsPar(const MgMgcoStatsPar* x, FILE* fp) {
  if (!x || !fp) return 0;
  Out o(fp);
  packageHeader(o, x->pkg);
  // The value label is written even when no value follows it.
  o.put("\n Package Name: \n", p::Name, x->name).lit("\n Package Value: \n");
  // Only the first value is shown.
  if (x->val.num.val != 0 && x->val.vals && x->val.vals[0]) o.put(p::Value, *x->val.vals[0]);
  return o.rc();
}

S16 mgAccEvntPrntMgMgcoStatsDesc(const MgMgcoStatsDesc* x, FILE* fp) {
  if (!x || !fp) return 0;
  // A single string in the braces fills pre, leaving post empty and numbering on. For a count of 2
  // the output is heading, count, " Items ", "Statistics Parameter: 1" with its element, then
  // "Statistics Parameter: 2"; if the first element returns non-zero, the second header is not
  // written.
  return shortList(fp, x->num, x->parms,
                   "\n Number of Statistics Parameters:", {"\n\n Statistics Parameter: "}, p::StatsPar);
}

S16 mgAccEvntPrntMgMgcoPkgsDesc(const MgMgcoPkgsDesc* x, FILE* fp) {
  if (!x || !fp) return 0;
  // With an absent or zero count this heading is skipped too, and only " 0 Items " appears.
  return shortList(fp, x->num, x->items, "\n Number of Packages Descriptor: ", {"\n\n Item: "}, p::PkgsItem);
}

S16 mgAccEvntPrntMgMgcoAmmDesc(const MgMgcoAmmDesc* x, FILE* fp) {
  if (!x || !fp) return 0;
  std::fputs("\n Type \n", fp);
  // The type token decides which union member may be read. When it is absent, the callback is not
  // run and no member is touched.
  return choice(fp, kDescTypes, x->type, [&](Out& o, U8 t) {
    switch (t) {
      case MGT_MEDIADESC:
        o.put("\n  Media Descriptor: ", p::MediaDesc, x->u.media);
        return true;
      case MGT_MODEMDESC:
        o.put("\n Modem Descriptor: ", p::ModemDesc, x->u.modem);
        return true;
      case MGT_MUXDESC:
        o.put("\n Multiplex Descriptor: ", p::MuxDesc, x->u.mux);
        return true;
      case MGT_REQEVTDESC:
        o.put("\n Requested Events Descriptor: ", p::ReqEvtDesc, x->u.evts);
        return true;
      case MGT_EVBUFDESC:
        o.put("\n Event Buffer Descriptor: ", p::EvBufDesc, x->u.evBuf);
        return true;
      case MGT_SIGNALSDESC:
        o.put("\n Signals Descriptor: ", p::SignalsDesc, x->u.sig);
        return true;
      case MGT_DIGMAPDESC:
        o.put("\n Digit Map Descriptor: ", p::DigMapDesc, x->u.dm);
        return true;
      case MGT_STATSDESC:
        o.put("\n Statistics Descriptor: ", p::StatsDesc, x->u.stats);
        return true;
      case MGT_AUDITDESC:
        o.put("\n Audit Descriptor: ", p::AuditDesc, x->u.audit);
        return true;
    }
    // True means that a case was found, not that its printer succeeded; that is kept in o. The
    // error, observed events and packages descriptors have no case here although the legend lists
    // them, so a present type of that kind gives 1. As the second of three descriptors it would
    // keep the third from being printed.
    return false;
  });
}

S16 mgAccEvntPrntMgMgcoAmmDescLst(const MgMgcoAmmDescLst* x, FILE* fp) {
  if (!x || !fp) return 0;
  return shortList(fp, x->num, x->descs, "\n Number of Descriptors: ", {"\n\n Descriptor: "}, p::AmmDesc);
}

S16 mgAccEvntPrntMgMgcoAudRetParm(const MgMgcoAudRetParm* x, FILE* fp) {
  if (!x || !fp) return 0;
  std::fputs("\n Parameter Type \n", fp);
  return choice(fp, kDescTypes, x->type, [&](Out& o, U8 t) {
    switch (t) {
      case MGT_ERRDESC:
        o.put("\n Error Descriptor: ", p::ErrDesc, x->u.err);
        return true;
      case MGT_MEDIADESC:
        o.put("\n Media Descriptor: ", p::MediaDesc, x->u.media);
        return true;
      case MGT_MODEMDESC:
        o.put("\n Modem Descriptor: ", p::ModemDesc, x->u.modem);
        return true;
      case MGT_MUXDESC:
        o.put("\n Multiplex Descriptor: ", p::MuxDesc, x->u.mux);
        return true;
      case MGT_REQEVTDESC:
        o.put("\n Requested Events Descriptor: ", p::ReqEvtDesc, x->u.evts);
        return true;
      case MGT_EVBUFDESC:
        o.put("\n Events Buffer Descriptor: ", p::EvBufDesc, x->u.evBuf);
        return true;
      case MGT_SIGNALSDESC:
        o.put("\n Signals Descriptor: ", p::SignalsDesc, x->u.sig);
        return true;
      case MGT_DIGMAPDESC:
        o.put("\n Digit Map Descriptor: ", p::DigMapDesc, x->u.dm);
        return true;
      case MGT_OBSEVTDESC:
        o.put("\n Observed Events Descriptor: ", p::ObsEvtDesc, x->u.obs);
        return true;
      case MGT_STATSDESC:
        o.put("\n Statistics Descriptor: ", p::StatsDesc, x->u.stats);
        return true;
      case MGT_PKGSDESC:
        o.put("\n Package Descriptor: ", p::PkgsDesc, x->u.pkgs);
        return true;
      case MGT_AUDITDESC:
        // Writes only the label and reads no union member; returning true keeps this from counting
        // as an unknown type.
        o.lit("\n Audit Item: ");
        return true;
    }
    return false;
  });
}

S16 mgAccEvntPrntMgMgcoTermAuditRes(const MgMgcoTermAuditRes* x, FILE* fp) {
  if (!x || !fp) return 0;
  return shortList(fp, x->num, x->parms,
                   "\n Number of Termination Audit Res: ", {"\n\n Audit Ret Paramater: "}, p::AudRetParm);
}

// ---- commands: requests print nothing at all when absent ----

S16 mgAccEvntPrntMgMgcoAmmReq(const MgMgcoAmmReq* x, FILE* fp) {
  // Cmd has written its label, such as "\n Add: ", before this runs, so an absent request leaves
  // that label with nothing after it, and the 0 lets the dump go on.
  if (!x || !fp || !x->pres.pres) return 0;
  Out o(fp);
  firstTerm(o, "\n Termination ID: ", x->termIdLst);
  return o.put("\n Amm Descriptor List: ", p::AmmDescLst, x->dl).rc();
}

S16 mgAccEvntPrntMgMgcoSubAudReq(const MgMgcoSubAudReq* x, FILE* fp) {
  if (!x || !fp || !x->pres.pres) return 0;
  Out o(fp);
  firstTerm(o, "\n Termination Id: ", x->termIdLst);
  return o.put("\n Audit Descriptor: ", p::AuditDesc, x->audit).rc();
}

S16 mgAccEvntPrntMgMgcoNtfyReq(const MgMgcoNtfyReq* x, FILE* fp) {
  if (!x || !fp || !x->pres.pres) return 0;
  Out o(fp);
  firstTerm(o, "\n Termination ID: ", x->termIdLst);
  // Both labels are written without looking at the presence of either descriptor; what follows
  // them is left to the descriptor's printer.
  return o.put("\n Observed Event Descriptor: ", p::ObsEvtDesc, x->obs)
      .put("\n Error Descriptor: ", p::ErrDesc, x->err)
      .rc();
}

S16 mgAccEvntPrntMgMgcoSvcChgMethod(const MgMgcoSvcChgMethod* x, FILE* fp) {
  if (!x || !fp) return 0;
  // The extension follows the type without a label of its own.
  return presence(fp, x->pres,
                  [&](Out& o) { o.put("\n Type: ", p::TknU8, x->type).put(p::NonStdId, x->extn); });
}

S16 mgAccEvntPrntMgMgcoSvcChgProf(const MgMgcoSvcChgProf* x, FILE* fp) {
  if (!x || !fp) return 0;
  return presence(fp, x->pres, [&](Out& o) {
    o.put("\n Name: ", p::Name, x->name).put("\n Version: ", p::TknU8, x->ver);
  });
}

// The audit item and the incomplete flag are not shown, only the last label.
S16 mgAccEvntPrntMgMgcoSvcChgPar(const MgMgcoSvcChgPar* x, FILE* fp) {
  if (!x || !fp) return 0;
  // The chain stops at the first failure. If the profile printer returns non-zero, its label
  // stays, but everything from the reason to the final audit label is skipped and the result is 1.
  return presence(fp, x->pres, [&](Out& o) {
    o.put("\n Non Standard Extension: ", p::NonStdExtn, x->extn)
        .put("\n Service Change Method: ", p::SvcChgMethod, x->meth)
        .put("\n Service Change Address: ", p::Mid, x->addr)
        .put("\n Version: ", p::TknU8, x->ver)
        .put("\n Service Change Profile: ", p::SvcChgProf, x->prof)
        .put("\n Service Change Reason: ", p::OSXL, x->reason)
        .put("\n Delay: ", p::TknU32, x->delay)
        .put("\n Mid: ", p::Mid, x->mgcId)
        .put("\n Time Stamp: ", p::TimeStamp, x->time)
        .lit("\n Audit Item: ");
  });
}

S16 mgAccEvntPrntMgMgcoSvcChgReq(const MgMgcoSvcChgReq* x, FILE* fp) {
  if (!x || !fp || !x->pres.pres) return 0;
  Out o(fp);
  firstTerm(o, "\n Termination ID: ", x->termIdLst);
  return o.put("\n Service Change Parameter: ", p::SvcChgPar, x->parm).rc();
}

S16 mgAccEvntPrntMgMgcoCmd(const MgMgcoCmd* x, FILE* fp) {
  if (!x || !fp) return 0;
  std::fputs("\n Type: \n", fp);
  return choice(fp, kCmdTypes, x->type, [&](Out& o, U8 t) {
    switch (t) {
      case MGT_ADD:
        // Each case must read the union member that belongs to its type; add, move and mod share
        // one structure type, so the compiler would not notice a mix-up.
        o.put("\n Add: ", p::AmmReq, x->u.add);
        return true;
      case MGT_MOVE:
        o.put("\n Move: ", p::AmmReq, x->u.move);
        return true;
      case MGT_MODIFY:
        o.put("\n Modify Request: ", p::AmmReq, x->u.mod);
        return true;
      case MGT_SUB:
        o.put("\n Substract Request: ", p::SubAudReq, x->u.sub);
        return true;
      case MGT_AUDITCAP:
        o.put("\n Audit Capability: ", p::SubAudReq, x->u.acap);
        return true;
      case MGT_AUDITVAL:
        o.put("\n Audit Value: ", p::SubAudReq, x->u.aval);
        return true;
      case MGT_NTFY:
        o.put("\n Notify: ", p::NtfyReq, x->u.ntfy);
        return true;
      case MGT_SVCCHG:
        o.put("\n Service Change Request: ", p::SvcChgReq, x->u.svc);
        return true;
    }
    // A present type outside the eight cases makes choice return 1, which ends the enclosing
    // command list.
    return false;
  });
}

S16 mgAccEvntPrntMgMgcoCommandReq(const MgMgcoCommandReq* x, FILE* fp) {
  // Inside a list the element header is already out, so an absent command shows as a bare
  // "Command: 2" and the list goes on with the next one.
  if (!x || !fp || !x->pres.pres) return 0;
  Out o(fp);
  // The flags are tested first so that an unset one leaves no label; put would write the label
  // regardless.
  if (x->opt.pres) o.put("\n Optional : ", p::TknPres, x->opt);
  if (x->wild.pres) o.put("\n Wildcard : ", p::TknPres, x->wild);
  return o.put("\n Command: ", p::Cmd, x->cmd).rc();
}

S16 mgAccEvntPrntMgMgcoCmdReqLst(const MgMgcoCmdReqLst* x, FILE* fp) {
  if (!x || !fp) return 0;
  return shortList(fp, x->num, x->cmds, "\n Number of Commands: ", {"\n\n Command: "}, p::CommandReq);
}

// An absent presence flag is printed and does not stop the action.
S16 mgAccEvntPrntMgMgcoActionReq(const MgMgcoActionReq* x, FILE* fp) {
  if (!x || !fp) return 0;
  Out o(fp);
  o.put(p::TknPres, x->pres).put("\n Context ID: ", p::ContextId, x->cxtId);
  // The first pres is the flag token inside the properties, the second the value of that token.
  if (x->cxtProps.pres.pres) o.put("\n\n Context Properties: ", p::ContextProps, x->cxtProps);
  if (x->cxtAud.pres.pres) o.put("\n Context Audit: ", p::ContextAudit, x->cxtAud);
  // An empty command list still prints its label, followed by " 0 Items ".
  return o.put("\n Command Request List: ", p::CmdReqLst, x->cl).rc();
}

S16 mgAccEvntPrntMgMgcoActionLst(const MgMgcoActionLst* x, FILE* fp) {
  if (!x || !fp) return 0;
  return shortList(fp, x->num, x->actns, "\n Number of Actions: ", {"\n\n Action: "}, p::ActionReq);
}

S16 mgAccEvntPrntMgMgcoTxnReq(const MgMgcoTxnReq* x, FILE* fp) {
  if (!x || !fp) return 0;
  return presence(fp, x->pres, [&](Out& o) {
    // The end of the upward path: a command of unknown type in the first action gives 1 through
    // Cmd, CommandReq, CmdReqLst, ActionReq and ActionLst, so later actions are not printed and
    // this returns 1.
    o.put("\n Transaction ID: ", p::TknU32, x->transId).put("\n Action List: ", p::ActionLst, x->al);
  });
}

}  // extern "C"
