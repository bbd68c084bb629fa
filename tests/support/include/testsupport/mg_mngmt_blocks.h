// Management blocks and posts of libzlq_mg's layers as an application
// fills them: the stack manager's posts, the TUCL, H.248 and user layers'
// configurations and controls, one peer and one server on loopback.
#pragma once

#include <cstring>

#include "zlq_mg/zlq_mg.h"

namespace mgtest {

// A post from the stack manager to a layer.
inline Pst toLayer(Ent ent, Selector sel) {
  Pst p;
  // Initialised first, so the entity and selector set next are not overwritten; the fields not set
  // here keep what smPstInit gives them.
  smPstInit(&p);
  p.dstEnt = ent;
  p.selector = sel;
  return p;
}

// The layer's manager post: to the stack manager, by message or call.
inline Pst managerPost(Ent layer, Selector sel) {
  Pst p;
  // Fills in the stack manager as the destination; the source and selector are written afterwards
  // so that they hold whatever it sets.
  set_dest_sm_pst(&p);
  p.srcEnt = layer;
  p.selector = sel;
  return p;
}

// The base of the builders below. The whole block is zeroed, so a field that a builder leaves out
// reads as zero. The element and instance go in after smHdrInit, which could otherwise reset them.
template <typename M>
M block(S16 elmnt, S16 inst = 0) {
  M m;
  std::memset(&m, 0, sizeof m);
  smHdrInit(&m.hdr);
  m.hdr.elmId.elmnt = elmnt;
  m.hdr.elmId.elmntInst1 = inst;
  return m;
}

// Sizes come from the library's own limits, and lmPst carries the manager post with lmSel as its
// selector.
inline HiMngmt hiGenCfg(Selector lmSel) {
  auto m = block<HiMngmt>(STGEN);
  HiGenCfg& g = m.t.cfg.hiGen;
  g.numSaps = HI_MAX_SAPS;
  g.numCons = HI_MAX_NUM_OF_CON;
  g.numFdsPerSet = HI_MAX_NUM_OF_FD_PER_SET;
  g.numFdBins = HI_MAX_NUM_OF_FD_HASH_BINS;
  g.timeRes = HI_PERIOD;
  g.lmPst = managerPost(ENTHI, lmSel);
  return m;
}

// The SAP is named in the configuration body; the header's instance stays 0, as in the other
// configuration blocks here.
inline HiMngmt hiSapCfg(SpId spId) {
  auto m = block<HiMngmt>(STTSAP);
  m.t.cfg.hiSap.spId = spId;
  return m;
}

inline MgMngmt mgGenCfg(Selector smSel) {
  auto m = block<MgMngmt>(STGEN);
  MgGenCfg& g = m.t.cfg.genCfg;
  g.maxSSaps = MG_MAX_SSAPS;
  g.maxTSaps = MG_MAX_TSAPS;
  g.maxServers = MG_MAX_SERVERS;
  g.maxPeers = MG_MAX_PEER;
  g.maxTxn = MG_MAX_OUTSTANDING_TRANSACTIONS;
  g.initRtt = MG_INIT_RTT;
  g.mtuSize = MG_MAX_MTU_SIZE;
  g.sm = managerPost(ENTMG, smSel);
  return m;
}

inline MgMngmt mgSsapCfg(SpId id, Selector sel = 0) {
  auto m = block<MgMngmt>(STSSAP);
  m.t.cfg.sSAP.sSAPId = id;
  m.t.cfg.sSAP.sel = sel;
  m.t.cfg.sSAP.protocol = LMG_PROTOCOL_MGCO;
  return m;
}

// Ties the transport SAP to the TUCL: hiSap is the spId given to hiSapCfg.
inline MgMngmt mgTsapCfg(SuId id, SpId hiSap) {
  auto m = block<MgMngmt>(STTSAP);
  m.t.cfg.tSAP.tSAPId = id;
  m.t.cfg.tSAP.spId = hiSap;
  m.t.cfg.tSAP.dstEnt = ENTHI;
  return m;
}

inline MgMngmt mgPeerCfg(U32 peerId, SpId ssap, const char* mid) {
  auto m = block<MgMngmt>(STGCPENT);
  MgGcpEntCfg& p = m.t.cfg.mgGcpEnt;
  p.peerId = peerId;
  p.sSAPId = ssap;
  p.mid.pres = PRSNT_NODEF;
  // The length excludes the terminator, which is not copied: "gw1" gives 3. The caller keeps mid
  // within the size of val.
  p.mid.len = static_cast<U16>(std::strlen(mid));
  std::memcpy(p.mid.val, mid, p.mid.len);
  p.peerAddrTbl.count = 1;
  p.peerAddrTbl.netAddr[0].type = CM_NETADDR_IPV4;
  p.peerAddrTbl.netAddr[0].u.ipv4NetAddr = 0x7F000001;
  // The registered port for text-encoded H.248, in line with encodingScheme below.
  p.port = 2944;
  p.protocol = LMG_PROTOCOL_MGCO;
  p.transportType = LMG_TPT_UDP;
  p.encodingScheme = LMG_ENC_TEXT;
  p.version = LMG_VER_PROF_MGCO_H248_1_0;
  return m;
}

inline MgMngmt mgServerCfg(U16 srvId, SuId tsap, U16 port) {
  auto m = block<MgMngmt>(STSERVER);
  MgTptSrvCfg& s = m.t.cfg.tptSrvr;
  s.srvId = srvId;
  s.tSAPId = tsap;
  s.transportType = LMG_TPT_UDP;
  s.tptAddr.type = CM_TPTADDR_IPV4;
  s.tptAddr.u.ipv4TptAddr.address = 0x7F000001;
  s.tptAddr.u.ipv4TptAddr.port = port;
  return m;
}

// Unlike the configuration blocks, a control names its target by the header's instance.
template <typename M>
M cntrl(S16 elmnt, S16 inst, U8 action, U8 subAction = SAELMNT) {
  auto m = block<M>(elmnt, inst);
  m.t.cntrl.action = action;
  m.t.cntrl.subAction = subAction;
  return m;
}

inline MuMngmt muBlock(S16 elmnt, S16 inst = 0) { return block<MuMngmt>(elmnt, inst); }

}  // namespace mgtest
