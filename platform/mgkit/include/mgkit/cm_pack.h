/* Packers of the common records. Packers prepend, unpackers take from the
 * front, so a record unpacks from a message in the reverse of the order its
 * fields were packed. Results are S16: ROK or the first failure. C and C++. */
#ifndef MGKIT_CM_PACK_H
#define MGKIT_CM_PACK_H

#include "mgkit/gen.h"
#include "mgkit/ss_msg.h"

#ifdef __cplusplus
extern "C" {
#endif

S16 cmPkHeader(Header* hdr, Buffer* mBuf);
S16 cmUnpkHeader(Header* hdr, Buffer* mBuf);
S16 cmPkCmStatus(CmStatus* sta, Buffer* mBuf);
S16 cmUnpkCmStatus(CmStatus* sta, Buffer* mBuf);
S16 cmPkMemoryId(Mem* mem, Buffer* mBuf);
S16 cmUnpkMemoryId(Mem* mem, Buffer* mBuf);

#ifdef __cplusplus
}
#endif

#endif /* MGKIT_CM_PACK_H */
