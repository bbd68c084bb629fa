/* OCTVC1 return codes and their names. C and C++.
 *
 * A return code is an unsigned 32-bit value, 0 (cOCTVC1_RC_OK) meaning
 * success. Codes 0x0A0A.... come from the packet API itself; the others are
 * placed by module firmware in a response's header. Bit 31 is set on two
 * codes only, the fatal module errors: a module that answers either of them is
 * out of service. Every known code has a constant in octvc1_rc_codes.h,
 * named exactly as its text.
 *
 * octvc1_rc2string never returns null and never allocates; the caller frees
 * nothing. A known code gives its constant name, which lives as long as the
 * process. An unknown code gives "0x" and eight upper-case hexadecimal digits
 * in a buffer owned by the calling thread, valid until that thread's next
 * unknown code: pass the result straight to one log call. Safe to call from
 * any thread at once. */
#ifndef OCTVC1_RC_H
#define OCTVC1_RC_H

#include "octvc1/oct_types.h"
#include "octvc1/octvc1_rc_codes.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Library log lines show a code as "rc = 0x%08x (%s)" with this name. */
const char* octvc1_rc2string(tOCT_UINT32 f_ulRc);

#ifdef __cplusplus
}
#endif

#endif /* OCTVC1_RC_H */
