// The two sides of a transcoding session on a module: each side is a voice
// termination with the codec's settings, an RTP session on the module's IP
// host and one local member of it aimed at the application's endpoint; the
// two terminations are then connected.
//
// All run with the module's lock held by the caller. A side's handles are
// none until their object is open and again once it is closed, so teardown
// can be repeated at no cost. Results: 0 success, -1 failure (logged).
#pragma once

#include "context/app_ctx.h"

// Opens one side of the slot; on failure what it opened is torn down again.
int CreateRTPSessionSide(tOCTVOCSAMPLES_APP_CTX_RTP_SESSION* slot, zlqtc_rtp_profile_t* side);

// Closes what exists of one side: member, RTP session, termination. Every
// close is tried even after an earlier one failed; -1 when one of the RTP
// session or termination closes failed (their handles then stay set).
int DestroySide(tOCTVOCSAMPLES_APP_CTX_RTP_SESSION* slot, zlqtc_rtp_profile_t* side);

// Joins the two sides' terminations.
int ConnectTerms(tOCTVOCSAMPLES_APP_CTX_RTP_SESSION* slot, zlqtc_rtp_profile_t* side_a,
                 zlqtc_rtp_profile_t* side_b);

// Parts the side's termination from its peer; 0 when it has none.
int DisconnectTerms(tOCTVOCSAMPLES_APP_CTX_RTP_SESSION* slot, zlqtc_rtp_profile_t* side);

// Takes the whole session off the module: disconnects side A, tears down
// side A, then side B, each attempted whatever the others gave; -1 when
// either side's teardown failed.
int zlq_destroy_session_sides(tOCTVOCSAMPLES_APP_CTX_RTP_SESSION* slot);
