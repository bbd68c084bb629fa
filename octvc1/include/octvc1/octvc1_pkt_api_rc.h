/* Return codes of the packet API (high 16 bits 0x0A0A). A command's own
 * 32-bit result travels in the same value, so callers see both families
 * through one tOCT_UINT32. The codes are defined with every other return
 * code in octvc1_rc_codes.h. C and C++. */
#ifndef OCTVC1_PKT_API_RC_H
#define OCTVC1_PKT_API_RC_H

#include "octvc1/octvc1_rc_codes.h"

#endif /* OCTVC1_PKT_API_RC_H */
