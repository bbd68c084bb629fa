/* Message buffers of the system services: a byte string that layers build
 * by prepending fields (big-endian) and read again from the front.
 *
 * Rules: a Buffer is opaque. SGetMsg hands one out; whoever holds it frees it
 * with SPutMsg, or passes it on to a call that takes it (SPstTsk always
 * takes it). Results are S16: ROK or RFAILED; a failed unpack leaves the
 * buffer as it was. C and C++. */
#ifndef MGKIT_SS_MSG_H
#define MGKIT_SS_MSG_H

#include "mgkit/gen.h"
#include "mgkit/ss_types.h"

#ifdef __cplusplus
extern "C" {
#endif

S16 SGetMsg(Region region, Pool pool, Buffer** mBuf);
S16 SPutMsg(Buffer* mBuf);
/* A new buffer with the same bytes, from the given region and pool. */
S16 SCpyMsgMsg(Buffer* src, Region region, Pool pool, Buffer** dst);
S16 SFndLenMsg(Buffer* mBuf, MsgLen* len);

/* Prepend one field; the value's most significant byte ends up first. */
S16 SPkU8(U8 val, Buffer* mBuf);
S16 SPkS8(S8 val, Buffer* mBuf);
S16 SPkU16(U16 val, Buffer* mBuf);
S16 SPkS16(S16 val, Buffer* mBuf);
S16 SPkU32(U32 val, Buffer* mBuf);
S16 SPkS32(S32 val, Buffer* mBuf);

/* Take one field from the front. */
S16 SUnpkU8(U8* val, Buffer* mBuf);
S16 SUnpkS8(S8* val, Buffer* mBuf);
S16 SUnpkU16(U16* val, Buffer* mBuf);
S16 SUnpkS16(S16* val, Buffer* mBuf);
S16 SUnpkU32(U32* val, Buffer* mBuf);
S16 SUnpkS32(S32* val, Buffer* mBuf);

/* Raw bytes: add one before the front or after the end, take one from the
 * front; the Mult forms move cnt bytes in the order they have in src/dst. */
S16 SAddPreMsg(Data data, Buffer* mBuf);
S16 SAddPstMsg(Data data, Buffer* mBuf);
S16 SRemPreMsg(Data* data, Buffer* mBuf);
S16 SAddPreMsgMult(const Data* src, MsgLen cnt, Buffer* mBuf);
S16 SAddPstMsgMult(const Data* src, MsgLen cnt, Buffer* mBuf);
S16 SRemPreMsgMult(Data* dst, MsgLen cnt, Buffer* mBuf);

/* Copies the byte at index idx (0 = front) without removing it. */
S16 SExamMsg(Data* data, Buffer* mBuf, MsgLen idx);

#ifdef __cplusplus
}
#endif

#endif /* MGKIT_SS_MSG_H */
