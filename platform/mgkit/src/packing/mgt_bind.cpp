// Packing of the bind, unbind and bind-confirm primitives.
#include "mgkit/mgt.h"
#include "packing/mgt_pack.h"
#include "packing/pack_steps.h"

using mgkit::packAndPost;
using mgkit::Steps;
using mgkit::unpackAndCall;

extern "C" {

// The ids are read back in reverse: for suId 3 and spId 5, the unpacker gets 5 first. Both have
// the same type, so a swapped order would go unnoticed by the compiler.
S16 cmPkMgtBndReq(Pst* pst, SuId suId, SpId spId) {
  return packAndPost(pst, EVTMGTBNDREQ,
                     [&](Buffer* m) { return Steps(m)(SPkS16, suId)(SPkS16, spId).result(); });
}

S16 cmUnpkMgtBndReq(MgtBndReq func, Pst* pst, Buffer* mBuf) {
  SuId suId = 0;
  SpId spId = 0;
  // The first function fills the locals and the second hands them to func, so they are declared
  // outside both. A null func gives RFAILED.
  return unpackAndCall(
      pst, mBuf, [&](Buffer* m) { return Steps(m)(SUnpkS16, &spId)(SUnpkS16, &suId).result(); },
      [&] { return func != nullptr ? func(pst, suId, spId) : RFAILED; });
}

S16 cmPkMgtUbndReq(Pst* pst, SpId spId, Reason reason) {
  return packAndPost(pst, EVTMGTUBNDREQ,
                     [&](Buffer* m) { return Steps(m)(SPkS16, spId)(SPkS16, reason).result(); });
}

S16 cmUnpkMgtUbndReq(MgtUbndReq func, Pst* pst, Buffer* mBuf) {
  SpId spId = 0;
  Reason reason = 0;
  return unpackAndCall(
      pst, mBuf, [&](Buffer* m) { return Steps(m)(SUnpkS16, &reason)(SUnpkS16, &spId).result(); },
      [&] { return func != nullptr ? func(pst, spId, reason) : RFAILED; });
}

S16 cmPkMgtBndCfm(Pst* pst, SuId suId, U8 status) {
  return packAndPost(pst, EVTMGTBNDCFM,
                     [&](Buffer* m) { return Steps(m)(SPkS16, suId)(SPkU8, status).result(); });
}

S16 cmUnpkMgtBndCfm(MgtBndCfm func, Pst* pst, Buffer* mBuf) {
  SuId suId = 0;
  U8 status = 0;
  // Status was packed last and is read first. The two fields differ in width, so reading them in
  // the other order would also split the bytes wrongly.
  return unpackAndCall(
      pst, mBuf, [&](Buffer* m) { return Steps(m)(SUnpkU8, &status)(SUnpkS16, &suId).result(); },
      [&] { return func != nullptr ? func(pst, suId, status) : RFAILED; });
}

}  // extern "C"
