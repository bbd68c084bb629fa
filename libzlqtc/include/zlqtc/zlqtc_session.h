/* Transcoding sessions on the modules driven by this library: create, free,
 * free by owner tag, RTP statistics of one side, and a check that everything
 * has been freed. C and C++.
 *
 * Rules:
 * - The caller owns every request, reply and statistics record; the library
 *   keeps none of them. Creation writes into the request too: host address
 *   and netmask defaults and, outside server mode, the ports that the
 *   application's create_rtp_port callback supplies.
 * - A session is named by the reply's codec_rtp_session_idx (module id << 16
 *   | slot); a session shared by a request for its reverse direction has two
 *   users and the same identity, and ends at its second free.
 * - The application's callbacks (create_rtp_port, create_rtp, destroy_rtp,
 *   release_rtp_port) run on the calling thread with a module's lock held;
 *   they must not call back into these functions.
 * - Any thread may call these functions at once, but not while modules are
 *   being detected or deactivated. */
#ifndef ZLQTC_SESSION_H
#define ZLQTC_SESSION_H

#include "zlqtc/zlqtc_api.h"

#include <stdint.h>

#include "zlqtc/zlqtc.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Creates a session on a module (start_module 0: any module; else only the
 * module with that id). Returns 0 with the reply filled and result 0, or 1
 * with the reason in reply->result (zlqtc_error_codes). */
ZLQTC_API int zlqtc_create_transcoding_session(zlqtc_codec_request_t* request, zlqtc_codec_reply_t* reply,
                                               int start_module);

/* Frees the session named by reply->codec_rtp_session_idx (nothing else is
 * read). 0 when done (for a shared session's first free: the other user
 * still holds it); 1 when no live session has that identity; -1 when the
 * module failed to close part of it (the session is forgotten all the same). */
ZLQTC_API int zlqtc_free_transcoding_session(zlqtc_codec_reply_t* reply);

/* Frees every session created with this owner tag, shared ones included.
 * 1 for tag 0 (nothing freed), else 0. */
ZLQTC_API int zlqtc_free_transcoding_sessions_by_tag(uint64_t tag);

/* Reads the RTP statistics of side A (rtp_a 0) or B (any other value) of a
 * live session into *stats, which is zeroed first. 0 on success, -1 when the
 * identity names no live session, 1 when the module refused a statistics
 * command. */
ZLQTC_API int zlqtc_rtp_get_status(uint32_t session_id, int rtp_a, zlqtc_rtp_stats_t* stats);

/* The number of modules that still count sessions plus the number of slots
 * still in use; 0 when everything has been freed. Each is logged. */
ZLQTC_API int zlqtc_all_free_sanity_check(void);

#ifdef __cplusplus
}
#endif

#endif /* ZLQTC_SESSION_H */
