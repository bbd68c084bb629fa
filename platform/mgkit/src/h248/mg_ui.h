// The H.248 layer's handlers of its users' primitives (mgt.h, mgt_mgco.h):
// what the layer's C entry points hand them. Each checks its arguments and
// whether spId is bound.
#pragma once

#include "h248/mg_core.h"
#include "mgkit/mgt_mgco.h"

namespace mgkit {

// Binds the user of req to spId and confirms it; RFAILED for a bad spId.
S16 userBind(MgLayer& layer, Pst* req, SuId suId, SpId spId);
S16 userUnbind(MgLayer& layer, Pst* req, SpId spId);

// The user's transactions go to the exchange.
S16 userTxn(MgLayer& layer, Pst* req, SpId spId, MgMgcoMsg* msg);
// Taken and freed: the stand-in sends no error of the user's.
S16 userErr(MgLayer& layer, Pst* req, SpId spId, MgMgcoInd* err);
// Taken, nothing done: the stand-in's users send H.248 as transactions.
S16 userCmd(MgLayer& layer, Pst* req, SpId spId, MgMgcoCommand* cmd);
S16 userUpdCtxt(MgLayer& layer, Pst* req, SpId spId, MgMgcoUpdateCntxt* upd);
S16 userAxn(MgLayer& layer, Pst* req, SpId spId, MgMgcoCtxt* ctxt);
// Carried out on the exchange and confirmed: OK, or NOK with the reason
// (LCM_REASON_INVALID_ACTION, _INVALID_SUBACTION, _INVALID_PAR_VAL,
// _PEERCFG_NOT_DONE, LMG_REASON_NO_SUCH_TXN). An audit's count is 0 when
// refused.
S16 userCntrl(MgLayer& layer, Pst* req, SpId spId, MgMgtCntrl* cntrl);
S16 userAudit(MgLayer& layer, Pst* req, SpId spId, MgMgtAudit* audit);

// The confirms, to the user of spId while it is bound.
void confirmBind(const UserLink& link, U8 status);
void confirmCntrl(MgLayer& layer, SpId spId, MgMgtCntrl rec, U16 status, Reason reason);
void confirmAudit(MgLayer& layer, SpId spId, MgMgtAudit rec, U16 status, Reason reason);
// What the layer's manager sees of an upper SAP's binding.
void showBound(MgLayer& layer, SpId spId, bool bound);

}  // namespace mgkit
