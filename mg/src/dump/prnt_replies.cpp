// Printers of command replies, transactions, the message, and the records
// of the command interface.
#include "mgkit/mgco_values.h"
#include "printers.h"
#include "term_first.h"

using namespace zlq::dump;

extern "C" {

// Add, move, modify and subtract replies all share this layout, so an edit here changes four kinds
// of command reply. The termination goes through firstTerm() and not through the list printer.
S16 mgAccEvntPrntMgMgcoAmmsReply(const MgMgcoAmmsReply* x, FILE* fp) {
  if (!x || !fp) return 0;
  return presence(fp, x->pres, [&](Out& o) {
    firstTerm(o, "\n Termination ID: ", x->termIdLst);
    o.put("\n Termination Audit Res: ", p::TermAuditRes, x->audit);
  });
}

S16 mgAccEvntPrntMgMgcoAuditOther(const MgMgcoAuditOther* x, FILE* fp) {
  if (!x || !fp) return 0;
  return presence(fp, x->pres, [&](Out& o) {
    firstTerm(o, "\n Termination ID: ", x->termIdLst);
    // The audit result has no label here, unlike in AmmsReply, where it is announced as
    // "Termination Audit Res".
    o.put(p::TermAuditRes, x->audit);
  });
}

S16 mgAccEvntPrntMgMgcoAuditReply(const MgMgcoAuditReply* x, FILE* fp) {
  if (!x || !fp) return 0;
  // Audit replies come in three shapes. A context audit answers with terminations alone and prints
  // the full list, while a termination audit goes through AuditOther, which adds the audit result.
  return choice(fp, "\n Type \n([0]MGT_ERRDESC\n [1]MGT_CXTAUDIT\n [2]MGT_TERMAUDIT\n): ", x->type,
                [&](Out& o, U8 t) {
                  switch (t) {
                    case MGT_ERRDESC:
                      o.put("\n Error Descriptor: ", p::ErrDesc, x->u.err);
                      return true;
                    case MGT_CXTAUDIT:
                      o.put("\n Termination ID List: ", p::TermIdLst, x->u.cxt);
                      return true;
                    case MGT_TERMAUDIT:
                      o.put("\n Audit Other: ", p::AuditOther, x->u.other);
                      return true;
                  }
                  return false;
                });
}

// The error descriptor is the only result a notify reply can carry, so it is handed over without a
// test here.
S16 mgAccEvntPrntMgMgcoNtfyReply(const MgMgcoNtfyReply* x, FILE* fp) {
  if (!x || !fp) return 0;
  return presence(fp, x->pres, [&](Out& o) {
    firstTerm(o, "\n Termination ID: ", x->termIdLst);
    o.put("\n Error Descriptor: ", p::ErrDesc, x->err);
  });
}

// The address and the mgcId field use the same identifier printer, so only their labels separate
// them in the output. Keep the labels distinct when editing.
S16 mgAccEvntPrntMgMgcoSvcChgResPar(const MgMgcoSvcChgResPar* x, FILE* fp) {
  if (!x || !fp) return 0;
  return presence(fp, x->pres, [&](Out& o) {
    o.put("\n Service Change Address: ", p::Mid, x->addr)
        .put("\n Version: ", p::TknU8, x->ver)
        .put("\n Service Change Profile: ", p::SvcChgProf, x->prof)
        .put("\n Mid: ", p::Mid, x->mgcId)
        .put("\n Time Stamp: ", p::TimeStamp, x->time);
  });
}

S16 mgAccEvntPrntMgMgcoSvcChgRes(const MgMgcoSvcChgRes* x, FILE* fp) {
  if (!x || !fp) return 0;
  // A service change ends either in an error or in result parameters, never both, since they share
  // the union.
  return choice(fp, "\n Type: ", x->type, [&](Out& o, U8 t) {
    switch (t) {
      case MGT_SVCCHGRES_ERR:
        o.put("\n Error Descriptor: ", p::ErrDesc, x->u.err);
        return true;
      case MGT_SVCCHGRES_PARM:
        o.put("\n Service change Result Parameter: ", p::SvcChgResPar, x->u.parm);
        return true;
    }
    return false;
  });
}

S16 mgAccEvntPrntMgMgcoSvcChgReply(const MgMgcoSvcChgReply* x, FILE* fp) {
  if (!x || !fp) return 0;
  return presence(fp, x->pres, [&](Out& o) {
    firstTerm(o, "\n Termination ID: ", x->termIdLst);
    o.put("\n Service change Result: ", p::SvcChgRes, x->res);
  });
}

S16 mgAccEvntPrntMgMgcoCmdReply(const MgMgcoCmdReply* x, FILE* fp) {
  if (!x || !fp) return 0;
  return presence(fp, x->pres, [&](Out& o) {
    // The heading is written here and the legend itself comes from kCmdTypes, passed to choice()
    // below.
    o.put("\n Wild: ", p::TknPres, x->wild).lit("\n Type \n");
    // choice() is given fp and not o, so it cannot see that an earlier write failed. Without this
    // test the command type would still be printed after a failure on the wild flag.
    if (!o.ok()) return;
    // The arms write to c, the Out that choice() supplies, and not to the outer o. Its result must
    // therefore be carried over by hand: nonzero, as for an unknown command, stops o so that the
    // failure reaches the caller of this record.
    if (choice(fp, kCmdTypes, x->type, [&](Out& c, U8 t) {
          switch (t) {
            // The four termination commands have separate union members but one record type, so
            // the label is what tells them apart.
            case MGT_ADD:
              c.put("\n Add Reply: ", p::AmmsReply, x->u.add);
              return true;
            case MGT_MOVE:
              c.put("\n Move Reply: ", p::AmmsReply, x->u.move);
              return true;
            case MGT_MODIFY:
              c.put("\n Modify Reply: ", p::AmmsReply, x->u.mod);
              return true;
            case MGT_SUB:
              c.put("\n Subtract Reply: ", p::AmmsReply, x->u.sub);
              return true;
            // Both audit commands share the AuditReply printer in the same way.
            case MGT_AUDITCAP:
              c.put("\n Audit Capability Reply: ", p::AuditReply, x->u.acap);
              return true;
            case MGT_AUDITVAL:
              c.put("\n Audit Value Reply: ", p::AuditReply, x->u.aval);
              return true;
            case MGT_NTFY:
              c.put("\n Notify Reply: ", p::NtfyReply, x->u.ntfy);
              return true;
            case MGT_SVCCHG:
              c.put("\n Servicec Change Reply: ", p::SvcChgReply, x->u.svc);
              return true;
          }
          return false;
        }))
      o.stop();
  });
}

// Elements are separated by a blank line, as the header starts with two newlines. One reply may
// run to many lines, and the gap shows where the next begins.
S16 mgAccEvntPrntMgMgcoCmdReplyLst(const MgMgcoCmdReplyLst* x, FILE* fp) {
  if (!x || !fp) return 0;
  return shortList(fp, x->num, x->repl, "\n Number of Command Replies: ", {"\n\n Command Reply: ", " :"},
                   p::CmdReply);
}

// The context properties precede the commands, so a reader knows the context before its replies.
S16 mgAccEvntPrntMgMgcoCxtCmdReply(const MgMgcoCxtCmdReply* x, FILE* fp) {
  if (!x || !fp) return 0;
  return presence(fp, x->pres, [&](Out& o) {
    o.put("\n Context Properties: ", p::ContextProps, x->cxt)
        .put("\n Command Reply List: ", p::CmdReplyLst, x->cl);
  });
}

// This is a record and not a union: an action may fail after some commands succeeded, and then the
// error and the replies both have to appear.
S16 mgAccEvntPrntMgMgcoErrCmdRepSet(const MgMgcoErrCmdRepSet* x, FILE* fp) {
  if (!x || !fp) return 0;
  return presence(fp, x->pres, [&](Out& o) {
    o.put("\n Error Descriptor: ", p::ErrDesc, x->err).put("\n Command Reply: ", p::CxtCmdReply, x->reply);
  });
}

// The context id identifies which context the error or replies below belong to. One transaction
// reply may hold several of these, one for each context.
S16 mgAccEvntPrntMgMgcoActnReply(const MgMgcoActnReply* x, FILE* fp) {
  if (!x || !fp) return 0;
  return presence(fp, x->pres, [&](Out& o) {
    o.put("\n Context ID: ", p::ContextId, x->cxtId)
        .put("\n Error/Command Reply Set (any one or both): ", p::ErrCmdRepSet, x->repErrSet);
  });
}

S16 mgAccEvntPrntMgMgcoActnReplyLst(const MgMgcoActnReplyLst* x, FILE* fp) {
  if (!x || !fp) return 0;
  return shortList(fp, x->num, x->repl, "\n Number of Replies: ", {"\n\n Action Reply : ", " :"},
                   p::ActnReply);
}

// ---- transactions and the message ----

S16 mgAccEvntPrntMgMgcoTxnReply(const MgMgcoTxnReply* x, FILE* fp) {
  if (!x || !fp) return 0;
  return presence(fp, x->pres, [&](Out& o) {
    o.put("\n Transaction ID: ", p::TknU32, x->transId)
        .lit("\n")
        .put("\n Immediate Acknowledge: ", p::TknPres, x->immAck);
    // As in CmdReply, choice() does not know the state of o, so a failed write of the id or
    // acknowledge flag has to end the record here.
    if (!o.ok()) return;
    // An error replaces the whole action list. With type 0 only the descriptor is printed, and
    // with type 1 the list is. The outer o is stopped on a nonzero result so that later
    // transactions do not follow a broken one as if it were complete.
    if (choice(fp, "\n Type (Actiion Reply[1] or Error Descriptor[0]): ", x->type, [&](Out& c, U8 t) {
          switch (t) {
            case MGT_TXNREPLY_ERR:
              c.put("\n Error Descriptor: ", p::ErrDesc, x->u.err);
              return true;
            case MGT_TXNREPLY_ACTIONS:
              c.put("\n Action Reply List: ", p::ActnReplyLst, x->u.arl);
              return true;
          }
          return false;
        }))
      o.stop();
  });
}

S16 mgAccEvntPrntMgMgcoTxnPend(const MgMgcoTxnPend* x, FILE* fp) {
  if (!x || !fp) return 0;
  return presence(fp, x->pres, [&](Out& o) { o.put("\n Transaction ID: ", p::TknU32, x->transId); });
}

// The pair gives the ends of a range and is not expanded. Acknowledging 10 to 14 prints just 10
// and 14, and the reader has to supply the ids between them.
S16 mgAccEvntPrntMgMgcoTxnAck(const MgMgcoTxnAck* x, FILE* fp) {
  if (!x || !fp) return 0;
  return presence(fp, x->pres, [&](Out& o) {
    o.put("\n First Transaction ID: ", p::TknU32, x->first)
        .put("\n Second Transaction ID: ", p::TknU32, x->last);
  });
}

S16 mgAccEvntPrntMgMgcoTxnRspAck(const MgMgcoTxnRspAck* x, FILE* fp) {
  if (!x || !fp) return 0;
  return shortList(fp, x->num, x->acks, "\n Number of Transaction Response Acknowledge: ", {"\n\n Item: "},
                   p::TxnAck);
}

// The local error and the duplicate flag follow whether or not a type was
// given; an unknown type stops before them.
S16 mgAccEvntPrntMgMgcoTxn(const MgMgcoTxn* x, FILE* fp) {
  if (!x || !fp) return 0;
  Out o(fp);
  // The type is printed directly and not through choice(), because the function must go on to the
  // fields after the union even when no type was given.
  o.put(
      "\n Transaction Type\n([0]MGT_TXNLOCAL_ERR\n [1]MGT_TXNREQ\n [2]MGT_TXNREPLY\n [3]MGT_TXNPEND\n "
      "[4]MGT_TXNRSPACK\n): ",
      p::TknU8, x->type);
  // The union may be read only once a type is known to be present; otherwise type.val says nothing
  // about which member was filled in.
  if (x->type.pres) {
    switch (x->type.val) {
      // A local error has no member in the union. Its details are in mgLclErr and are printed
      // after the switch, so this case must stay, or it would fall into the default and stop.
      case MGT_TXNLOCAL_ERR:
        break;
      case MGT_TXNREQ:
        o.put("\n Transaction Request: ", p::TxnReq, x->u.req);
        break;
      case MGT_TXNREPLY:
        o.put("\n Transaction Reply: ", p::TxnReply, x->u.reply);
        break;
      case MGT_TXNPEND:
        o.put("\n Transaction Pending: ", p::TxnPend, x->u.pend);
        break;
      case MGT_TXNRSPACK:
        o.put("\n Transaction Response Acknowledgment: ", p::TxnRspAck, x->u.rspAck);
        break;
      default:
        o.stop();
        break;
    }
  }
  // The error type alone decides whether this section appears. A local error that has just a
  // transaction id is left out, although its own printer could show one.
  if (x->mgLclErr.errType.pres) o.put("\n Local Error: ", p::MgLclErr, x->mgLclErr);
  if (x->dupInfo.pres) o.put("\n Duplicate Info: ", p::TknU8, x->dupInfo);
  return o.rc();
}

S16 mgAccEvntPrntMgMgcoTxnLst(const MgMgcoTxnLst* x, FILE* fp) {
  if (!x || !fp) return 0;
  return shortList(fp, x->num, x->txns, "\n Number of Transactions: ", {"\n\n Transaction ", ": "}, p::Txn);
}

// A message carries either one error descriptor for the whole of it or a list of transactions. The
// list is the usual way down to requests and replies.
S16 mgAccEvntPrntMgMgcoMsgBody(const MgMgcoMsgBody* x, FILE* fp) {
  if (!x || !fp) return 0;
  return choice(fp, "\n Body Type \n([0]MGT_ERRDESC\n [1]MGT_TXN) : ", x->type, [&](Out& o, U8 t) {
    switch (t) {
      case MGT_ERRDESC:
        o.put("\n Error Descriptor: ", p::ErrDesc, x->u.err);
        return true;
      case MGT_TXN:
        o.put("\n\n Transaction List: ", p::TxnLst, x->u.tl);
        return true;
    }
    return false;
  });
}

// An absent presence flag is printed and does not stop the message.
S16 mgAccEvntPrntMgMgcoMsg(const MgMgcoMsg* x, FILE* fp) {
  if (!x || !fp) return 0;
  // The flag is printed with put() in place of the presence() wrapper used by most records, which
  // is what lets the header, version and body follow regardless. The sender's identifier is
  // printed as a plain string, not with the p::Mid printer used in service change results.
  return Out(fp)
      .put(p::TknPres, x->pres)
      .put("\n Authentication Header: ", p::AuthHdr, x->ah)
      .put("\n Version: ", p::TknU8, x->ver)
      .put("\n\n MID: ", p::OSXL, x->mid)
      .put("\n Message Body: ", p::MsgBody, x->body)
      .rc();
}

// ---- command-interface records ----

S16 mgAccEvntPrntMgMgcoCommand(const MgMgcoCommand* x, FILE* fp) {
  if (!x || !fp) return 0;
  Out o(fp);
  // These leading fields have no labels, so their order is the only key to reading them:
  // transaction, context, peer, status, command type. Keep the order stable.
  o.put(p::TknU32, x->transId)
      .put(p::ContextId, x->contextId)
      .put(p::TknU32, x->peerId)
      .put(p::TknU8, x->cmdStatus)
      .put(p::TknU8, x->cmdType);
  // Without a type there is no telling which pointer in the union is valid, so the function
  // returns before touching it. The fields already written still count as a good result.
  if (!x->cmdType.pres) return o.rc();
  switch (x->cmdType.val) {
    case CH_CMD_TYPE_REQ:
    case CH_CMD_TYPE_IND:
      // The union holds pointers here and not embedded records, so each is tested before it is
      // dereferenced. A null one prints nothing and is not a failure. Requests and indications
      // share mgCmdReq; responses and confirmations share mgCmdRsp.
      if (x->u.mgCmdReq) o.put(p::CommandReq, *x->u.mgCmdReq);
      break;
    case CH_CMD_TYPE_RSP:
    case CH_CMD_TYPE_CFM:
      if (x->u.mgCmdRsp) o.put(p::CmdReply, *x->u.mgCmdRsp);
      break;
    default:
      // An unknown type is reported through o, because neither pointer can be chosen for it.
      o.stop();
      break;
  }
  return o.rc();
}

S16 mgAccEvntPrntMgMgcoChCntxt(const MgMgcoChCntxt* x, FILE* fp) {
  if (!x || !fp) return 0;
  return presence(fp, x->pres, [&](Out& o) {
    o.put("\n Context Properties: ", p::ContextProps, x->cxtProps)
        .put("\n Context Audit: ", p::ContextAudit, x->cxtAudit);
  });
}

S16 mgAccEvntPrntMgMgcoUpdateCntxt(const MgMgcoUpdateCntxt* x, FILE* fp) {
  if (!x || !fp) return 0;
  return Out(fp)
      .put("\n Transaction ID: ", p::TknU32, x->transId)
      .put("\n Context ID: ", p::ContextId, x->contextId)
      .put("\n Peer ID: ", p::TknU32, x->peerId)
      .put("\n Context Properties: ", p::ChCntxt, x->contextProp)
      .put("\n Status: ", p::TknU8, x->status)
      .rc();
}

// The error and the pending flag are separate fields and both lines are always attempted, so an
// indication may show either, both or neither as present.
S16 mgAccEvntPrntMgMgcoInd(const MgMgcoInd* x, FILE* fp) {
  if (!x || !fp) return 0;
  return Out(fp)
      .put("\n Transaction ID: ", p::TknU32, x->transId)
      .put("\n Context ID: ", p::ContextId, x->cntxtId)
      .put("\n Peer ID: ", p::TknU32, x->peerId)
      .put("\n Error Descriptor: \n", p::ErrDesc, x->err)
      .put("\n Transaction Pending: \n", p::TknPres, x->txnPending)
      .rc();
}

}  // extern "C"
