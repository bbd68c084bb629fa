/* Records of the H.248 user interface besides the whole message: single
 * commands, context updates and actions, transaction indications, and the
 * control, audit and status records of the user side. C and C++.
 * MgMgcoInd and MgMgcoUpdateCntxt are event structures (own memory list
 * first, freed with cmFreeMem); the others belong to whoever declared them,
 * and the command bodies they point to to the memory list they came from. */
#ifndef MGKIT_MGCO_CMD_H
#define MGKIT_MGCO_CMD_H

#include <mgkit/mgco.h>

#ifdef __cplusplus
extern "C" {
#endif

/* MgMgcoCommand.cmdType */
#define CH_CMD_TYPE_REQ 1
#define CH_CMD_TYPE_RSP 2
#define CH_CMD_TYPE_IND 3
#define CH_CMD_TYPE_CFM 4

typedef struct MgMgcoChCntxt {
  TknPres pres;
  MgMgcoContextProps cxtProps;
  MgMgcoContextAudit cxtAudit;
} MgMgcoChCntxt;

/* One command outside a whole message. The body in u that cmdType selects
 * is the one in use: a request for CH_CMD_TYPE_REQ/IND, a reply for RSP/CFM. */
typedef struct MgMgcoCommand {
  MgMgcoTransId transId;
  MgMgcoContextId contextId;
  TknU32 peerId;
  TknU8 cmdStatus;
  TknU8 cmdType;
  union {
    MgMgcoCommandReq* mgCmdReq;
    MgMgcoCommandReq* mgCmdInd;
    MgMgcoCmdReply* mgCmdRsp;
    MgMgcoCmdReply* mgCmdCfm;
  } u;
} MgMgcoCommand;

typedef struct MgMgcoUpdateCntxt {
  CmMemListCp memCp;
  MgMgcoTransId transId;
  MgMgcoContextId contextId;
  TknU32 peerId;
  MgMgcoChCntxt contextProp;
  TknU8 status;
} MgMgcoUpdateCntxt;

/* Transaction status or error indication. */
typedef struct MgMgcoInd {
  CmMemListCp memCp;
  MgMgcoTransId transId;
  MgMgcoContextId cntxtId;
  TknU32 peerId;
  MgMgcoErrDesc err;
  TknPres txnPending;
} MgMgcoInd;

/* Action on a context sent on its own (properties or audit of a context). */
typedef struct MgMgcoCtxt {
  MgMgcoTransId transId;
  MgMgcoContextId cxtId;
  TknU32 peerId;
  MgMgcoChCntxt cxt;
  TknU8 status;
} MgMgcoCtxt;

/* MgMgtCntrl.action */
#define MGT_CNTRL_END_TXN 1   /* our request transId ends: no more resends, no time-out, its reply dropped */
#define MGT_CNTRL_END_ASSOC 2 /* our requests to the peer end and its TCP connection closes; reported lost */

/* Control request of the user side on the H.248 layer and its confirm:
 * status LCM_PRIM_OK, or LCM_PRIM_NOK with the confirm's reason. The peer
 * is peerId, or the SAP's first (lowest id) when absent; subAction is 0. */
typedef struct MgMgtCntrl {
  U8 action;
  U8 subAction;
  MgMgcoTransId transId;
  TknU32 peerId;
  U16 status; /* filled in the confirm */
} MgMgtCntrl;

/* MgMgtAudit.type */
#define MGT_AUDIT_TXN_OUT 1 /* our requests to the peer awaiting its reply */
#define MGT_AUDIT_TXN_IN 2  /* the peer's requests awaiting our reply */

/* Audit request of the user side and its confirm; the peer as for a
 * control. cxtId is not used: the layer keeps no contexts. */
typedef struct MgMgtAudit {
  U8 type;
  TknU32 peerId;
  MgMgcoContextId cxtId;
  U16 status; /* filled in the confirm */
  U32 count;  /* items found, filled in the confirm */
} MgMgtAudit;

/* Status the H.248 layer reports to the user. */
typedef struct MgMgtSta {
  U16 status;
  U16 cause;
  TknU32 peerId;
  MgMgcoTransId transId;
} MgMgtSta;

#ifdef __cplusplus
}
#endif

#endif /* MGKIT_MGCO_CMD_H */
