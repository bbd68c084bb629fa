// The records' walk: command replies, transactions, the whole message, and
// the records of the user interface. Part of mgco_walk.h.
#pragma once

#include "records/mgco_walk/base.h"
#include "records/mgco_walk/commands.h"

namespace mgkit {

template <class V>
void mgcoWalk(V& v, MgMgcoAmmsReply& x) {
  // The termination ids precede the audit result, the same order as in MgMgcoAuditOther, which has
  // the same two members.
  mgcoWalk(v, x.termIdLst);
  mgcoWalk(v, x.audit);
}
template <class V>
void mgcoWalk(V& v, MgMgcoAuditOther& x) {
  mgcoWalk(v, x.termIdLst);
  mgcoWalk(v, x.audit);
}

template <class V>
void mgcoWalk(V& v, MgMgcoAuditReply& x) {
  // An error, a context audit and a termination audit exclude one another, so one arm at most
  // runs. MGT_TERMAUDIT is the tag whose member has a different name, u.other.
  if (x.type.pres) switch (x.type.val) {
      case MGT_ERRDESC:
        mgcoWalk(v, x.u.err);
        return;
      case MGT_CXTAUDIT:
        mgcoWalk(v, x.u.cxt);
        return;
      case MGT_TERMAUDIT:
        mgcoWalk(v, x.u.other);
        return;
    }
  v.clear(x.u);
}

template <class V>
void mgcoWalk(V& v, MgMgcoNtfyReply& x) {
  // Ids and error are both walked without a tag, so whether an error is there at all is left to
  // the walk of err.
  mgcoWalk(v, x.termIdLst);
  mgcoWalk(v, x.err);
}
template <class V>
void mgcoWalk(V& v, MgMgcoSvcChgResPar& x) {
  mgcoWalk(v, x.addr);
  mgcoWalk(v, x.prof);
  mgcoWalk(v, x.mgcId);
}

template <class V>
void mgcoWalk(V& v, MgMgcoSvcChgRes& x) {
  // The outcome is either an error or the returned parameters. Each arm returns, and a result with
  // no type set has its union cleared instead.
  if (x.type.pres) switch (x.type.val) {
      case MGT_SVCCHGRES_ERR:
        mgcoWalk(v, x.u.err);
        return;
      case MGT_SVCCHGRES_PARM:
        mgcoWalk(v, x.u.parm);
        return;
    }
  v.clear(x.u);
}

template <class V>
void mgcoWalk(V& v, MgMgcoSvcChgReply& x) {
  mgcoWalk(v, x.termIdLst);
  mgcoWalk(v, x.res);
}

template <class V>
void mgcoWalk(V& v, MgMgcoCmdReply& x) {
  // The command is chosen in a helper that takes the record type as it comes. This level adds no
  // visit and no clear of its own.
  mgcoWalkCommandChoice(v, x);
}

template <class V>
void mgcoWalk(V& v, MgMgcoCmdReplyLst& x) {
  mgcoWalkList(v, x.num, x.repl);
}
template <class V>
void mgcoWalk(V& v, MgMgcoCxtCmdReply& x) {
  mgcoWalk(v, x.cxt);
  mgcoWalk(v, x.cl);
}
template <class V>
void mgcoWalk(V& v, MgMgcoErrCmdRepSet& x) {
  // Error and replies can stand side by side: both are walked and no tag picks one, unlike
  // MgMgcoAuditReply, where the type selects a single member.
  mgcoWalk(v, x.err);
  mgcoWalk(v, x.reply);
}
template <class V>
void mgcoWalk(V& v, MgMgcoActnReply& x) {
  mgcoWalk(v, x.repErrSet);
}
template <class V>
void mgcoWalk(V& v, MgMgcoActnReplyLst& x) {
  mgcoWalkList(v, x.num, x.repl);
}

// ---- transactions and the message ----

template <class V>
void mgcoWalk(V& v, MgMgcoTxnReply& x) {
  // A transaction reply holds either one error for the whole transaction or the list of action
  // replies, never both, as they share u.
  if (x.type.pres) switch (x.type.val) {
      case MGT_TXNREPLY_ERR:
        mgcoWalk(v, x.u.err);
        return;
      case MGT_TXNREPLY_ACTIONS:
        mgcoWalk(v, x.u.arl);
        return;
    }
  v.clear(x.u);
}

template <class V>
void mgcoWalk(V& v, MgMgcoTxnRspAck& x) {
  mgcoWalkList(v, x.num, x.acks);
}

template <class V>
void mgcoWalk(V& v, MgMgcoTxn& x) {
  if (x.type.pres) switch (x.type.val) {
      case MGT_TXNREQ:
        mgcoWalk(v, x.u.req);
        return;
      case MGT_TXNREPLY:
        mgcoWalk(v, x.u.reply);
        return;
      // A pending transaction has nothing to visit, but without this case its union would go to
      // v.clear like that of an unknown type.
      case MGT_TXNPEND:
        return;
      case MGT_TXNRSPACK:
        mgcoWalk(v, x.u.rspAck);
        return;
    }
  v.clear(x.u);
}

template <class V>
void mgcoWalk(V& v, MgMgcoTxnLst& x) {
  mgcoWalkList(v, x.num, x.txns);
}

template <class V>
void mgcoWalk(V& v, MgMgcoMsgBody& x) {
  // MGT_ERRDESC also tags a member of MgMgcoAuditReply. The tag has meaning just within its own
  // record, so the two switches are independent.
  if (x.type.pres) switch (x.type.val) {
      case MGT_ERRDESC:
        mgcoWalk(v, x.u.err);
        return;
      case MGT_TXN:
        mgcoWalk(v, x.u.tl);
        return;
    }
  v.clear(x.u);
}

// The memory list at the head of an event is not part of its content.
template <class V>
void mgcoWalk(V& v, MgMgcoMsg& x) {
  mgcoWalk(v, x.ah);
  // Passed to the visitor as a string; the structured walk of MgMgcoMid is not used for this
  // member.
  v.str(x.mid);
  mgcoWalk(v, x.body);
}

// ---- user-interface records ----

template <class V>
void mgcoWalk(V& v, MgMgcoChCntxt& x) {
  mgcoWalk(v, x.cxtProps);
}
template <class V>
void mgcoWalk(V& v, MgMgcoUpdateCntxt& x) {
  mgcoWalk(v, x.contextProp);
}
template <class V>
void mgcoWalk(V& v, MgMgcoInd& x) {
  mgcoWalk(v, x.err);
}
template <class V>
void mgcoWalk(V& v, MgMgcoCtxt& x) {
  mgcoWalk(v, x.cxt);
}

template <class V>
void mgcoWalk(V& v, MgMgcoCommand& x) {
  // The selector is cmdType rather than type, and its four values share two union members:
  // requests and indications use mgCmdReq, responses and confirms mgCmdRsp.
  if (x.cmdType.pres) switch (x.cmdType.val) {
      case CH_CMD_TYPE_REQ:
      case CH_CMD_TYPE_IND:
        // The command is held by pointer. v.elem is given the pointer first, and the record is
        // dereferenced only when it answers true. Either way the arm returns, so the union is not
        // cleared after a false answer.
        if (v.elem(x.u.mgCmdReq)) mgcoWalk(v, *x.u.mgCmdReq);
        return;
      case CH_CMD_TYPE_RSP:
      case CH_CMD_TYPE_CFM:
        // The same rule for the reply pointer: the test by v.elem has to come before the
        // dereference.
        if (v.elem(x.u.mgCmdRsp)) mgcoWalk(v, *x.u.mgCmdRsp);
        return;
    }
  v.clear(x.u);
}

}  // namespace mgkit
