// Codec-dependent settings of a voice termination.
#pragma once

#include "context/app_ctx.h"

// Fills profile, state, packet size and vocoder fields of a termination-open
// command for the side's codec and packet time; -1 (logged) when the codec
// or its packet time is not supported, and the command is then not to be
// sent.
int zlq_term_open_cmd_cfg(tOCTVC1_VSPMP_VOC_MSG_TERM_OPEN_CMD* term_open_cmd,
                          const zlqtc_rtp_profile_t* side);
