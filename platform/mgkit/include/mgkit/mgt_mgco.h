/* User interface of the H.248 layer (ENTMG), the H.248 primitives:
 * transactions, commands, context updates, errors and actions down;
 * transactions, commands, context updates, transaction status, status and
 * the control and audit confirms up. Couplings and results as in mgt.h.
 *
 * Who owns what, the same on both couplings:
 * - MgMgcoMsg, MgMgcoInd and MgMgcoUpdateCntxt are event structures (own
 *   memory list first). A transaction or error request, and every
 *   transaction, transaction-status or context-update indication, is taken
 *   by the receiver when the call returns ROK (packed: the packer frees it
 *   once the message is posted; direct: the handler keeps it); on RFAILED
 *   the caller still owns it. A handler that returns RFAILED has not taken
 *   it: the kit's unpacker then frees it.
 * - Commands, context updates sent down, actions, control, audit and status
 *   records stay the caller's; the receiver gets them valid during the call
 *   only (a command's body too) and copies what it keeps.
 * - Indications unpacked by the user are rebuilt in the memory and block
 *   size the user names (at most MGT_MAXBLKSIZE when it names none).
 * C and C++. */
#ifndef MGKIT_MGT_MGCO_H
#define MGKIT_MGT_MGCO_H

#include "mgkit/mgco_utl.h"
#include "mgkit/mgt.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef S16 (*MgtMgcoTxnReq)(Pst* pst, SpId spId, MgMgcoMsg* msg);
typedef S16 (*MgtMgcoCmdReq)(Pst* pst, SpId spId, MgMgcoCommand* cmd);
typedef S16 (*MgtMgcoUpdCtxtReq)(Pst* pst, SpId spId, MgMgcoUpdateCntxt* upd);
typedef S16 (*MgtMgcoErrReq)(Pst* pst, SpId spId, MgMgcoInd* err);
typedef S16 (*MgtMgcoAxnReq)(Pst* pst, SpId spId, MgMgcoCtxt* ctxt);
typedef S16 (*MgtCntrlReq)(Pst* pst, SpId spId, MgMgtCntrl* cntrl);
typedef S16 (*MgtAuditReq)(Pst* pst, SpId spId, MgMgtAudit* audit);

typedef S16 (*MgtMgcoTxnInd)(Pst* pst, SuId suId, MgMgcoMsg* msg);
typedef S16 (*MgtMgcoCmdInd)(Pst* pst, SuId suId, MgMgcoCommand* cmd);
typedef S16 (*MgtMgcoUpdCtxtInd)(Pst* pst, SuId suId, MgMgcoUpdateCntxt* upd);
typedef S16 (*MgtMgcoTxnStaInd)(Pst* pst, SuId suId, MgMgcoInd* ind);
typedef S16 (*MgtStaInd)(Pst* pst, SuId suId, MgMgtSta* sta);
typedef S16 (*MgtCntrlCfm)(Pst* pst, SuId suId, MgMgtCntrl* cntrl, Reason reason);
typedef S16 (*MgtAuditCfm)(Pst* pst, SuId suId, MgMgtAudit* audit, Reason reason);

/* ---- down: the layer's handlers, packers and unpackers ---- */

S16 MgUiMgtMgcoTxnReq(Pst* pst, SpId spId, MgMgcoMsg* msg);
S16 MgUiMgtMgcoCmdReq(Pst* pst, SpId spId, MgMgcoCommand* cmd);
S16 MgUiMgtMgcoUpdCtxtReq(Pst* pst, SpId spId, MgMgcoUpdateCntxt* upd);
S16 MgUiMgtMgcoErrReq(Pst* pst, SpId spId, MgMgcoInd* err);
S16 MgUiMgtMgcoAxnReq(Pst* pst, SpId spId, MgMgcoCtxt* ctxt);
S16 MgUiMgtCntrlReq(Pst* pst, SpId spId, MgMgtCntrl* cntrl);
S16 MgUiMgtAuditReq(Pst* pst, SpId spId, MgMgtAudit* audit);

S16 cmPkMgtMgcoTxnReq(Pst* pst, SpId spId, MgMgcoMsg* msg);
S16 cmPkMgtMgcoCmdReq(Pst* pst, SpId spId, MgMgcoCommand* cmd);
S16 cmPkMgtMgcoUpdCtxtReq(Pst* pst, SpId spId, MgMgcoUpdateCntxt* upd);
S16 cmPkMgtMgcoErrReq(Pst* pst, SpId spId, MgMgcoInd* err);
S16 cmPkMgtMgcoAxnReq(Pst* pst, SpId spId, MgMgcoCtxt* ctxt);
S16 cmPkMgtCntrlReq(Pst* pst, SpId spId, MgMgtCntrl* cntrl);
S16 cmPkMgtAuditReq(Pst* pst, SpId spId, MgMgtAudit* audit);

S16 cmUnpkMgtMgcoTxnReq(MgtMgcoTxnReq func, Pst* pst, Buffer* mBuf);
S16 cmUnpkMgtMgcoCmdReq(MgtMgcoCmdReq func, Pst* pst, Buffer* mBuf);
S16 cmUnpkMgtMgcoUpdCtxtReq(MgtMgcoUpdCtxtReq func, Pst* pst, Buffer* mBuf);
S16 cmUnpkMgtMgcoErrReq(MgtMgcoErrReq func, Pst* pst, Buffer* mBuf);
S16 cmUnpkMgtMgcoAxnReq(MgtMgcoAxnReq func, Pst* pst, Buffer* mBuf);
S16 cmUnpkMgtCntrlReq(MgtCntrlReq func, Pst* pst, Buffer* mBuf);
S16 cmUnpkMgtAuditReq(MgtAuditReq func, Pst* pst, Buffer* mBuf);

/* ---- up: packers, the user's unpackers and its handlers ---- */

#define MGT_MAXBLKSIZE 2048

S16 cmPkMgtMgcoTxnInd(Pst* pst, SuId suId, MgMgcoMsg* msg);
S16 cmPkMgtMgcoCmdInd(Pst* pst, SuId suId, MgMgcoCommand* cmd);
S16 cmPkMgtMgcoUpdCtxtInd(Pst* pst, SuId suId, MgMgcoUpdateCntxt* upd);
S16 cmPkMgtMgcoTxnStaInd(Pst* pst, SuId suId, MgMgcoInd* ind);
S16 cmPkMgtStaInd(Pst* pst, SuId suId, MgMgtSta* sta);
S16 cmPkMgtCntrlCfm(Pst* pst, SuId suId, MgMgtCntrl* cntrl, Reason reason);
S16 cmPkMgtAuditCfm(Pst* pst, SuId suId, MgMgtAudit* audit, Reason reason);

/* sMem null: region 0, pool 0; maxBlkSize 0: MGT_MAXBLKSIZE. */
S16 cmUnpkMgtMgcoTxnInd(MgtMgcoTxnInd func, Pst* pst, Buffer* mBuf, Mem* sMem, Size maxBlkSize);
S16 cmUnpkMgtMgcoCmdInd(MgtMgcoCmdInd func, Pst* pst, Buffer* mBuf, Mem* sMem, Size maxBlkSize);
S16 cmUnpkMgtMgcoUpdCtxtInd(MgtMgcoUpdCtxtInd func, Pst* pst, Buffer* mBuf, Mem* sMem, Size maxBlkSize);
S16 cmUnpkMgtMgcoTxnStaInd(MgtMgcoTxnStaInd func, Pst* pst, Buffer* mBuf, Mem* sMem, Size maxBlkSize);
S16 cmUnpkMgtStaInd(MgtStaInd func, Pst* pst, Buffer* mBuf);
S16 cmUnpkMgtCntrlCfm(MgtCntrlCfm func, Pst* pst, Buffer* mBuf);
S16 cmUnpkMgtAuditCfm(MgtAuditCfm func, Pst* pst, Buffer* mBuf);

/* Provided by the user layer. */
S16 MuLiMgtMgcoTxnInd(Pst* pst, SuId suId, MgMgcoMsg* msg);
S16 MuLiMgtMgcoCmdInd(Pst* pst, SuId suId, MgMgcoCommand* cmd);
S16 MuLiMgtMgcoUpdCtxtInd(Pst* pst, SuId suId, MgMgcoUpdateCntxt* upd);
S16 MuLiMgtMgcoTxnStaInd(Pst* pst, SuId suId, MgMgcoInd* ind);
S16 MuLiMgtStaInd(Pst* pst, SuId suId, MgMgtSta* sta);
S16 MuLiMgtCntrlCfm(Pst* pst, SuId suId, MgMgtCntrl* cntrl, Reason reason);
S16 MuLiMgtAuditCfm(Pst* pst, SuId suId, MgMgtAudit* audit, Reason reason);

#ifdef __cplusplus
}
#endif

#endif /* MGKIT_MGT_MGCO_H */
