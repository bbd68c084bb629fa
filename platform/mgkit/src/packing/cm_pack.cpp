// Packers of the common records: Header, CmStatus and Mem.
#include "mgkit/cm_pack.h"

#include "packing/pack_steps.h"

using mgkit::Steps;

extern "C" {

// Unpacking reads the last packed field first, so each unpacker here lists its fields in the
// reverse order of its packer. A field added to one must be added at the mirrored place in the
// other, or every field read after it is wrong.
S16 cmPkMemoryId(Mem* mem, Buffer* mBuf) {
  if (mem == nullptr) return RFAILED;
  return Steps(mBuf)(SPkU8, mem->region)(SPkU8, mem->pool).result();
}

S16 cmUnpkMemoryId(Mem* mem, Buffer* mBuf) {
  if (mem == nullptr) return RFAILED;
  return Steps(mBuf)(SUnpkU8, &mem->pool)(SUnpkU8, &mem->region).result();
}

S16 cmPkCmStatus(CmStatus* sta, Buffer* mBuf) {
  if (sta == nullptr) return RFAILED;
  return Steps(mBuf)(SPkU16, sta->status)(SPkU16, sta->reason).result();
}

// With status 1 and reason 9 packed in that order, 9 comes off first and must go to reason.
S16 cmUnpkCmStatus(CmStatus* sta, Buffer* mBuf) {
  if (sta == nullptr) return RFAILED;
  return Steps(mBuf)(SUnpkU16, &sta->reason)(SUnpkU16, &sta->status).result();
}

S16 cmPkHeader(Header* hdr, Buffer* mBuf) {
  if (hdr == nullptr) return RFAILED;
  S16 ret = Steps(mBuf)(SPkU16, hdr->msgLen)(SPkU8, hdr->msgType)(SPkU8, hdr->version)(SPkU16, hdr->seqNmb)(
                SPkU8, hdr->entId.ent)(SPkU8, hdr->entId.inst)(SPkS16, hdr->elmId.elmnt)(
                SPkS16, hdr->elmId.elmntInst1)(SPkS16, hdr->elmId.elmntInst2)(SPkS16, hdr->elmId.elmntInst3)(
                SPkU32, hdr->transId)(SPkU8, hdr->response.selector)(SPkU8, hdr->response.prior)(
                SPkU8, hdr->response.route)
                .result();
  // The memory id goes in last, and only if the fields before it were packed; cmUnpkHeader
  // therefore has to take it out first.
  return ret == ROK ? cmPkMemoryId(&hdr->response.mem, mBuf) : ret;
}

S16 cmUnpkHeader(Header* hdr, Buffer* mBuf) {
  if (hdr == nullptr) return RFAILED;
  S16 ret = cmUnpkMemoryId(&hdr->response.mem, mBuf);
  // Stops here on failure, as the other fields can only be read once the memory id is off the
  // front.
  if (ret != ROK) return ret;
  return Steps(mBuf)(SUnpkU8, &hdr->response.route)(SUnpkU8, &hdr->response.prior)(
             SUnpkU8, &hdr->response.selector)(SUnpkU32, &hdr->transId)(SUnpkS16, &hdr->elmId.elmntInst3)(
             SUnpkS16, &hdr->elmId.elmntInst2)(SUnpkS16, &hdr->elmId.elmntInst1)(SUnpkS16, &hdr->elmId.elmnt)(
             SUnpkU8, &hdr->entId.inst)(SUnpkU8, &hdr->entId.ent)(SUnpkU16, &hdr->seqNmb)(
             SUnpkU8, &hdr->version)(SUnpkU8, &hdr->msgType)(SUnpkU16, &hdr->msgLen)
      .result();
}

}  // extern "C"
