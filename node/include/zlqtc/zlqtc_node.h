/* libzlqtc_node: the transcoding session interface of libzlq-tc, served by a
 * remote zlqtc_server over SOAP/HTTP instead of local modules. C and C++.
 *
 * Rules:
 * - Same names and signatures as libzlq-tc for the calls an application
 *   uses: an application written for local modules runs unchanged.
 *   Detection and activation succeed at once; create and free become
 *   requests to the server over one kept-alive connection.
 * - Order: zlqtc_detect_init_modules first, then any number of create,
 *   free and URL calls from any thread (one library lock serialises them,
 *   the server exchange included), zlqtc_deactivate_modules last.
 * - The callbacks of the configuration block run on the calling thread with
 *   the library lock held and must not call back into create, free or the
 *   URL functions. create_rtp, create_rtp_port and destroy_rtp are
 *   required; release_rtp_port and log may be null. Leg a's handle travels
 *   in the reply's tx_fd, leg b's in rx_fd. Every handle gets exactly one
 *   ending call: destroy_rtp once its endpoint exists, else
 *   release_rtp_port.
 * - A request that mirrors a held session (codecs and packet times of the
 *   two legs crossed) shares it: no server exchange, no callback, the reply
 *   has the stored legs, handles and payload types crossed and the same
 *   codec_rtp_session_idx. The server frees a shared session at its second
 *   free, whichever user frees first.
 * - When the connection to the server is lost, the server frees every
 *   session made through it. Such a session is dead here: it is never
 *   shared, and freeing it destroys the local endpoints without asking
 *   the server (result 0). The library closes the connection itself after
 *   an answer it cannot read to its end. */
#ifndef ZLQTC_NODE_H
#define ZLQTC_NODE_H

#include <stddef.h>
#include <stdint.h>

#include "zlqtc/zlqtc.h"
#include "zlqtc/zlqtc_util.h"

#ifdef __cplusplus
extern "C" {
#endif

#define MAX_ZLQTC_SESSIONS 5000
#define ZLQTC_SERVER_URL_SZ 255 /* 254 characters and the terminator */

/* One session obtained from the server. init: 0 free, 1 held by one user,
 * 2 shared by a mirror request, 3 shared and released by one user. */
typedef struct zlqtc_rtp_session {
  uint32_t init;
  uint32_t index;                  /* own position in the table, 1..5000 */
  uint32_t server_rtp_index;       /* codec_rtp_session_idx of the reply */
  uint32_t server_mod_index;       /* codec_module_session_idx of the reply */
  zlqtc_codec_request_t codec_req; /* as sent, host ports filled in */
  zlqtc_codec_reply_t codec_reply; /* as received, with the handles */
} zlqtc_rtp_session_t;

/* The session table (slot 0 is never handed out) and the position of the
 * last slot handed out. Read-only for applications. */
extern zlqtc_rtp_session_t zlqtc_rtp_session_table[MAX_ZLQTC_SESSIONS + 1];
extern int32_t zlqtc_rtp_session_table_idx;

/* Table operations of the library's own create and free, which call them
 * under the library lock. They take no lock themselves: applications do
 * not call them. 0 on success, -1 on failure (*rtp_session then
 * unchanged). find: the held slot with the reply's codec_rtp_session_idx;
 * among several, the one whose handles equal the reply's, then the one
 * whose connection is alive, then the lowest index. */
int zlqtc_get_free_rtp_session(zlqtc_rtp_session_t** rtp_session);
int zlqtc_get_existing_rtp_session(zlqtc_codec_request_t* codec_req, zlqtc_rtp_session_t** rtp_session);
int zlqtc_find_rtp_session(zlqtc_codec_reply_t* codec_reply, zlqtc_rtp_session_t** rtp_session);
int zlqtc_release_rtp_session(zlqtc_rtp_session_t* session);

/* Copies the configuration block and installs its log hook; the server is
 * not contacted. *detected and the detected count become 1. -1 when a
 * required callback is missing (everything else is done all the same). */
int zlqtc_detect_init_modules(const zlqtc_init_cfg_t* cfg, int* detected);
/* Sets *activated to 1; cfg is not read. Returns 0. */
int zlqtc_activate_modules(const zlqtc_init_cfg_t* cfg, int* activated);
/* 0 before initialisation, 1 after. */
int zlqtc_detected_vocallo_modules(void);
/* Closes the connection and releases the SOAP context. The session table
 * and the URL stay as they are. Returns 0. Takes no lock, so a callback may
 * call it (the create under way then fails); from another thread it must
 * not overlap a create or free. */
int zlqtc_deactivate_modules(void);
/* 0 when create_rtp, create_rtp_port and destroy_rtp are set, else -1. */
int zlqtc_verify_init_cfg(const zlqtc_init_cfg_t* cfg);

/* Creates a session on the server (start_module is not used). 0 with the
 * reply filled and the request's host ports written back; otherwise -1,
 * the server's result or a callback's failure value, with every port and
 * endpoint made for the request given back and the reply untouched. */
int zlqtc_create_transcoding_session(zlqtc_codec_request_t* request, zlqtc_codec_reply_t* reply,
                                     int start_module);
/* Frees the session named by reply->codec_rtp_session_idx. 0 when done;
 * -1 when no slot holds it or the exchange failed; else the server's
 * result. The last user's free destroys the endpoints in every case. */
int zlqtc_free_transcoding_session(zlqtc_codec_reply_t* reply);
/* The same without taking the library lock, for the library's own create
 * road, which holds it: applications do not call it. */
int __zlqtc_free_transcoding_session(zlqtc_codec_reply_t* reply);

/* The server's endpoint URL; by default "http://127.10.10.1:64055". The
 * setter keeps at most 254 characters; the getter writes at most len - 1
 * characters and a terminator (nothing when len is 0). Both return 0. */
int zlqtc_set_soap_server_url(const char* url);
int zlqtc_get_soap_server_url(char* url, size_t len);

/* Codec to payload-type rows of this library (init 0 ends the table). */
typedef struct iana_to_profile {
  int init;
  uint32_t codec_id;
  uint32_t iana_code;
} iana_to_profile_t;
extern iana_to_profile_t iana_profile_map[];
/* Sets the payload type of a codec's row: 0, or -1 when it has none. */
int zlqtc_set_iana_code_based_on_codec_id(uint32_t codec_id, uint32_t iana);

/* The library's copy of the configuration block. */
extern zlqtc_init_cfg_t g_init;

#ifdef __cplusplus
}
#endif

#endif /* ZLQTC_NODE_H */
