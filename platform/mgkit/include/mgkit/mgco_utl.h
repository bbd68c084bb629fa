/* Copy and free of the H.248 structures (mgco.h, mgco_cmd.h). C and C++.
 *
 * Copy: mgUtlCpy<Type>(dst, src, memCp) makes dst a deep copy of src; every
 * string, list and element below dst is allocated from memCp, so freeing
 * that list frees the copy. A leading memory list of dst is kept, not
 * copied. Only what src actually carries is copied: choice cases not in use
 * and lists whose count token is absent come out zeroed or null, a present
 * string without bytes comes out with length 0. Message-buffer tokens are
 * copied with the system services' SCpyMsgMsg and belong to dst.
 * Result: ROK, or RFAILED on null/identical arguments, no memory or a buffer
 * that cannot be copied; after RFAILED dst is safe to print and free but
 * incomplete.
 *
 * Free: mgUtlDel<Type>(event) releases the message buffers held in the event
 * and then the whole event memory list (as cmFreeMem). Null is ignored. */
#ifndef MGKIT_MGCO_UTL_H
#define MGKIT_MGCO_UTL_H

#include <mgkit/mgco_cmd.h>

#ifdef __cplusplus
extern "C" {
#endif

S16 mgUtlCpyMgMgcoMsg(MgMgcoMsg* dst, const MgMgcoMsg* src, CmMemListCp* memCp);
S16 mgUtlCpyMgMgcoTxn(MgMgcoTxn* dst, const MgMgcoTxn* src, CmMemListCp* memCp);
S16 mgUtlCpyMgMgcoCommand(MgMgcoCommand* dst, const MgMgcoCommand* src, CmMemListCp* memCp);
S16 mgUtlCpyMgMgcoInd(MgMgcoInd* dst, const MgMgcoInd* src, CmMemListCp* memCp);
S16 mgUtlCpyMgMgcoUpdateCntxt(MgMgcoUpdateCntxt* dst, const MgMgcoUpdateCntxt* src, CmMemListCp* memCp);
S16 mgUtlCpyMgMgcoCtxt(MgMgcoCtxt* dst, const MgMgcoCtxt* src, CmMemListCp* memCp);

void mgUtlDelMgMgcoMsg(MgMgcoMsg* msg);
void mgUtlDelMgMgcoInd(MgMgcoInd* ind);
void mgUtlDelMgMgcoUpdateCntxt(MgMgcoUpdateCntxt* upd);

/* The transaction id of a request, reply or Pending; 0 for another kind. */
static inline U32 mgUtlTransIdOf(const MgMgcoTxn* t) {
  switch (t->type.val) {
    case MGT_TXNREQ:
      return t->u.req.transId.val;
    case MGT_TXNREPLY:
      return t->u.reply.transId.val;
    case MGT_TXNPEND:
      return t->u.pend.transId.val;
    default:
      return 0;
  }
}

#ifdef __cplusplus
}
#endif

#endif /* MGKIT_MGCO_UTL_H */
