// Sessions: command channels inside a connection, each with an identity
// that changes every time its slot is reopened.
#include "cnct_internal.h"
#include "inst_lock.h"
#include "octvc1/octvc1_pkt_api.h"

using namespace octvc1;

namespace octvc1 {

// Locks nest in one order: instance entry, connection lock, then the session lock inside
// PktApiSessCloseLocked.
uint32_t PktApiSessClose(tPKTAPI_SESS_INF* sess) {
  tPKTAPI_CNCT_INF* cnct = sess->pCnct;
  InstEntry entry(cnct->pInst);
  if (!entry.ok()) return cOCTVC1_PKT_API_RC_INST_TERMINATED;
  OsalLock lock(cnct->hMutex);
  if (!lock.owns()) return cOCTVC1_PKT_API_RC_OS_ERROR;
  // Tested under the connection lock, so a second close of the same slot gets BAD_PARAM and cannot
  // lower the open-session counts twice.
  if (sess->hSession.load() == kSessFree) return cOCTVC1_PKT_API_RC_BAD_PARAM;
  PktApiSessCloseLocked(sess);
  return 0;
}

// The caller holds the connection's lock. Commands still waiting are not withdrawn here; a
// response that arrives for them later no longer matches hSession and is counted as invalid.
void PktApiSessCloseLocked(tPKTAPI_SESS_INF* sess) {
  tPKTAPI_CNCT_INF* cnct = sess->pCnct;
  {
    OsalLock sess_lock(sess->hMutex);
    sess->hSession.store(kSessFree);
    // usInstance is left alone, so the next opening of this slot continues the count and gets a
    // different id.
    sess->ulTransactionId = 0;
  }
  cnct->Stats.Sub(cnct_stat::kOpenSession);
  cnct->pInst->Stats.Sub(inst_stat::kOpenSession);
  sess->Stats.ClearFrom(0);
}

}  // namespace octvc1

namespace {

// The next identity of a slot: its 16-bit instance counter never gives 0
// nor the discovery session's 0x5200.
uint32_t NextSessionId(tPKTAPI_SESS_INF* sess) {
  if (sess->usInstance == 0) sess->usInstance = 1;
  if (sess->usInstance == cOCTVC1_DISCOVERY_SESSION_INSTANCE) sess->usInstance = 0x5201;
  // The low bits carry the slot index, which SessionOf masks out to find the session; the instance
  // part tells two openings of one slot apart.
  uint32_t id = (uint32_t{sess->usInstance} << cOCTVC1_SESSION_ID_INSTANCE_SHIFT) |
                (uint32_t{sess->pCnct->byIndex} << cOCTVC1_SESSION_ID_CNCT_SHIFT) | sess->byIndex;
  ++sess->usInstance;
  return id;
}

}  // namespace

extern "C" {

tOCT_UINT32 OctVc1PktApiSessOpen(tPOCTVC1_PKT_API_CNCT f_pConnection,
                                 tOCTVC1_PKT_API_SESS_OPEN_PARMS* f_pParms) {
  if (!IsCnct(f_pConnection) || f_pParms == nullptr) return cOCTVC1_PKT_API_RC_BAD_PARAM;
  tPKTAPI_INST_INF* inst = f_pConnection->pInst;
  // Cleared before the steps that can fail, so a caller never finds a stale handle after an error.
  f_pParms->pSession = nullptr;
  InstEntry entry(inst);
  if (!entry.ok()) return cOCTVC1_PKT_API_RC_INST_TERMINATED;
  OsalLock lock(f_pConnection->hMutex);
  if (!lock.owns()) return cOCTVC1_PKT_API_RC_OS_ERROR;
  if (f_pConnection->RemoteMacKey.load() == 0) return cOCTVC1_PKT_API_RC_BAD_PARAM;
  tPKTAPI_SESS_INF* sess = nullptr;
  // Takes the lowest free slot; the connection lock keeps it free until its id is stored.
  for (uint32_t s = 0; s < f_pConnection->ulSessCnt && sess == nullptr; ++s)
    if (f_pConnection->paSessInf[s].hSession.load() == kSessFree) sess = &f_pConnection->paSessInf[s];
  if (sess == nullptr) return cOCTVC1_PKT_API_RC_CNCT_SESS_NOMORE;
  {
    OsalLock sess_lock(sess->hMutex);
    sess->pUserContext = f_pParms->pUserSessionContext;
    sess->ulProcessFifoId = f_pParms->ulControlProcessFifoId;
    sess->fResynch = 1;
    // Stored last, because the receive path reads hSession without this lock and takes a matching
    // id as an open session.
    sess->hSession.store(NextSessionId(sess));
  }
  f_pConnection->Stats.Add(cnct_stat::kOpenSession);
  inst->Stats.Add(inst_stat::kOpenSession);
  f_pParms->pSession = sess;
  return 0;
}

tOCT_UINT32 OctVc1PktApiSessClose(tPOCTVC1_PKT_API_SESS f_pSession,
                                  const tOCTVC1_PKT_API_SESS_CLOSE_PARMS* f_pParms) {
  if (!IsSess(f_pSession) || f_pParms == nullptr) return cOCTVC1_PKT_API_RC_BAD_PARAM;
  return PktApiSessClose(f_pSession);
}

tOCT_UINT32 OctVc1PktApiSessStats(tPOCTVC1_PKT_API_SESS f_pSession,
                                  tOCTVC1_PKT_API_SESS_STATS_PARMS* f_pParms) {
  if (!IsSess(f_pSession) || f_pParms == nullptr) return cOCTVC1_PKT_API_RC_BAD_PARAM;
  // Copied before the optional clear, so the caller still gets the figures being reset.
  f_pSession->Stats.CopyTo(f_pParms, kSessStatFields);
  if (f_pParms->fClear == 1) f_pSession->Stats.ClearFrom(0);
  return 0;
}

}  // extern "C"
