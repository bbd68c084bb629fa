/* Small services of the kit: processor id, clock, console text, error log
 * and the memory report. All console text leaves through SDisplay, which
 * the application provides. Results are S16, ROK or RFAILED. C and C++. */
#ifndef MGKIT_SS_UTIL_H
#define MGKIT_SS_UTIL_H

#include "mgkit/gen.h"
#include "mgkit/ss_msg.h"

#ifdef __cplusplus
extern "C" {
#endif

ProcId SFndProcId(void);
void SSetProcId(ProcId procId);

/* Milliseconds since the epoch. */
S16 SGetEpcTime(EpcTime* et);

/* Provided by the application: the console text sink. */
S16 SDisplay(S16 chan, Txt* buf);

/* Prints text through SDisplay. */
S16 SPrint(Txt* buf);
/* Hex dump of a message through SDisplay, 16 bytes a line. */
S16 SPrntMsg(Buffer* mBuf, S16 src, S16 dst);

/* Reports an error: a date line, then one line with the place and codes. */
S16 SLogError(Ent ent, Inst inst, ProcId procId, Txt* file, S32 line, ErrCls errCls, ErrCode errCode,
              ErrVal errVal, Txt* errDesc);

/* Prints the memory report of a region through SDisplay and gives the
 * bytes still available in *avail (may be null). */
S16 SRegInfoShow(Region region, U32* avail);

#ifdef __cplusplus
}
#endif

#endif /* MGKIT_SS_UTIL_H */
