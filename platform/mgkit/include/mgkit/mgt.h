/* User interface of the H.248 layer (ENTMG): its event codes and the
 * binding of a user SAP to one of the layer's provider SAPs. The H.248
 * primitives themselves are in mgt_mgco.h.
 *
 * Two couplings, chosen by the post's selector: 0 packs the primitive into
 * a message for the receiving task's queue (cmPkMgt... down, unpacked by
 * cmUnpkMgt... on the other side), 1 calls the other side directly
 * (MgUiMgt... down, MuLiMgt... up) on the caller's thread.
 *
 * Rules: results are S16, ROK or RFAILED. A packer sets the post's event
 * and posts; an unpacker releases the message and calls the handler. The
 * MuLiMgt... up-calls are provided by the user layer. C and C++. */
#ifndef MGKIT_MGT_H
#define MGKIT_MGT_H

#include "mgkit/gen.h"
#include "mgkit/ss_msg.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Event codes of the user interface. */
#define EVTMGTBNDREQ 1
#define EVTMGTBNDCFM 2
#define EVTMGTUBNDREQ 3
#define EVTMGTMGCOTXNREQ 8
#define EVTMGTMGCOTXNIND 9
#define EVTMGTCNTRLREQ 10
#define EVTMGTCNTRLCFM 11
#define EVTMGTAUDREQ 12
#define EVTMGTAUDCFM 13
#define EVTMGTSTAIND 14
#define EVTMGTMGCOCMDREQ 15
#define EVTMGTMGCOCMDIND 16
#define EVTMGTMGCOUPDCNTXTREQ 17
#define EVTMGTMGCOUPDCNTXTIND 18
#define EVTMGTMGCOERRREQ 19
#define EVTMGTMGCOTXNSTAIND 20
#define EVTMGTMGCOAXNREQ 21

#define CM_BND_NOK 2 /* bind confirm status: refused (CM_BND_OK: bound) */

typedef S16 (*MgtBndReq)(Pst* pst, SuId suId, SpId spId);
typedef S16 (*MgtUbndReq)(Pst* pst, SpId spId, Reason reason);
typedef S16 (*MgtBndCfm)(Pst* pst, SuId suId, U8 status);

/* Down: bind user SAP suId to provider SAP spId; the confirm names suId.
 * The layer answers on the reverse of the request's post. */
S16 MgUiMgtBndReq(Pst* pst, SuId suId, SpId spId);
S16 MgUiMgtUbndReq(Pst* pst, SpId spId, Reason reason);
S16 cmPkMgtBndReq(Pst* pst, SuId suId, SpId spId);
S16 cmPkMgtUbndReq(Pst* pst, SpId spId, Reason reason);
S16 cmUnpkMgtBndReq(MgtBndReq func, Pst* pst, Buffer* mBuf);
S16 cmUnpkMgtUbndReq(MgtUbndReq func, Pst* pst, Buffer* mBuf);

/* Up. */
S16 cmPkMgtBndCfm(Pst* pst, SuId suId, U8 status);
S16 cmUnpkMgtBndCfm(MgtBndCfm func, Pst* pst, Buffer* mBuf);
S16 MuLiMgtBndCfm(Pst* pst, SuId suId, U8 status);

#ifdef __cplusplus
}
#endif

#endif /* MGKIT_MGT_H */
