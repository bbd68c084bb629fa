// Small H.248 structures for the user-interface tests, each told apart by
// a transaction id (and a message by its mid).
#pragma once

#include <string>
#include <string_view>

#include "testsupport/mgco_builder.h"

namespace mgtest {

// A transaction message event holding one request with transId (an empty
// mid: none, for the layer to write).
inline MgMgcoMsg* newTxnMsg(std::string_view mid, U32 transId) {
  Ptr p = nullptr;
  if (cmAllocEvnt(sizeof(MgMgcoMsg), 2048, nullptr, &p) != ROK) return nullptr;
  auto* m = static_cast<MgMgcoMsg*>(p);
  Alloc a(&m->memCp);
  m->pres = pres();
  m->ver = u8(1);
  if (!mid.empty()) m->mid = a.osxl(mid);
  m->body.type = u8(MGT_TXN);
  MgMgcoTxn* t = a.fresh(m->body.u.tl.num, m->body.u.tl.txns, 1)[0];
  t->type = u8(MGT_TXNREQ);
  t->u.req.pres = pres();
  t->u.req.transId = u32(transId);
  return m;
}

// A request a peer can read, without a MID: a Subtract of ROOT on the null
// context (transId 0: the layer numbers it).
inline MgMgcoMsg* newSubtractRootMsg(U32 transId) {
  MgMgcoMsg* m = newTxnMsg("", transId);
  if (m == nullptr) return nullptr;
  Alloc a(&m->memCp);
  MgMgcoTxnReq& req = m->body.u.tl.txns[0]->u.req;
  MgMgcoActionReq* action = a.fresh(req.al.num, req.al.actns, 1)[0];
  action->pres = pres();
  action->cxtId.type = u8(MGT_CXTID_NULL);
  MgMgcoCommandReq* cmd = a.fresh(action->cl.num, action->cl.cmds, 1)[0];
  cmd->pres = pres();
  cmd->cmd.type = u8(MGT_SUB);
  cmd->cmd.u.sub.pres = pres();
  a.fresh(cmd->cmd.u.sub.termIdLst.num, cmd->cmd.u.sub.termIdLst.terms, 1)[0]->type = u8(MGT_TERMID_ROOT);
  return m;
}

inline U32 txnIdOf(const MgMgcoMsg* m) { return m->body.u.tl.txns[0]->u.req.transId.val; }
inline std::string midOf(const MgMgcoMsg* m) {
  return std::string(reinterpret_cast<const char*>(m->mid.val), m->mid.len);
}

// Events with their own memory list.
template <typename T>
T* newEvent(U32 transId) {
  Ptr p = nullptr;
  if (cmAllocEvnt(sizeof(T), 2048, nullptr, &p) != ROK) return nullptr;
  auto* e = static_cast<T*>(p);
  e->transId = u32(transId);
  return e;
}

// A command whose request body lives in arena.
inline MgMgcoCommand command(Arena& arena, U32 transId, U8 type) {
  MgMgcoCommand c{};
  c.transId = u32(transId);
  c.cmdType = u8(CH_CMD_TYPE_IND);
  c.u.mgCmdInd = arena.make<MgMgcoCommandReq>();
  c.u.mgCmdInd->pres = pres();
  c.u.mgCmdInd->cmd.type = u8(type);
  return c;
}

}  // namespace mgtest
