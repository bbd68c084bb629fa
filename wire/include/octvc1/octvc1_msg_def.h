/* Default command images and network-order conversion of the OCTVC1
 * messages listed in octvc1_msg_list.h. C and C++.
 *
 * Rules:
 * - Messages are caller-owned buffers; nothing here allocates or keeps a
 *   pointer. Info records returned are static and never freed.
 * - Conversion swaps, in place, the first five header words and every 16-bit
 *   and 32-bit field of the body; byte arrays (texts, MACs, data) and the
 *   header's ulUserInfo stay as they are. Only bytes inside the given buffer
 *   size are touched, so a short (error) response converts safely.
 * - Functions that can fail return 0 on success and a negative value on bad
 *   input (unknown id, buffer too small); they never abort. */
#ifndef OCTVC1_MSG_DEF_H
#define OCTVC1_MSG_DEF_H

#include "octvc1/octvc1_msg_list.h"

#ifdef __cplusplus
extern "C" {
#endif

#define cOCTVC1_MSG_DEF_RC_UNKNOWN_ID (-1)
#define cOCTVC1_MSG_DEF_RC_TOO_SMALL (-2)

/* One known command: its id (flag bits included), name ("MAIN_MSG_FILE_OPEN")
 * and the sizes of its command and response structures. */
typedef struct {
  const char* pszName;
  tOCT_UINT32 ulCmdId;
  tOCT_UINT32 ulCmdSize;
  tOCT_UINT32 ulRspSize;
} tOCTVC1_MSG_INFO;

/* One known event. */
typedef struct {
  const char* pszName;
  tOCT_UINT32 ulEventId;
  tOCT_UINT32 ulEvtSize;
} tOCTVC1_EVT_INFO;

/* The command whose id (bits 27..0; the type and R bits are ignored) is
 * ulCmdId, or NULL. */
const tOCTVC1_MSG_INFO* OctVc1MsgInfoFind(tOCT_UINT32 ulCmdId);
/* The ulIndex-th known command (0-based), or NULL past the last. */
const tOCTVC1_MSG_INFO* OctVc1MsgInfoAt(tOCT_UINT32 ulIndex);
const tOCTVC1_EVT_INFO* OctVc1EvtInfoFind(tOCT_UINT32 ulEventId);
const tOCTVC1_EVT_INFO* OctVc1EvtInfoAt(tOCT_UINT32 ulIndex);

/* Writes the default image of command ulCmdId into f_pCmd (host order):
 * header ulLength = the command's size, ul_Type_R_CmdId = the id (type 0, R
 * clear), other header words 0, body at its defaults. f_ulCmdSize must be at
 * least the command's size. */
int OctVc1MsgDefaultImage(tOCT_UINT32 ulCmdId, void* f_pCmd, tOCT_UINT32 f_ulCmdSize);

/* In-place conversion of a command or response (the header's type picks the
 * structure: 0 command, 1 response). A message with an unknown id has only
 * its header converted and gives cOCTVC1_MSG_DEF_RC_UNKNOWN_ID. */
int OctVc1MsgHostToNet(void* f_pMsg, tOCT_UINT32 f_ulBufSize);
int OctVc1MsgNetToHost(void* f_pMsg, tOCT_UINT32 f_ulBufSize);

/* In-place conversion of the message as command (fResponse 0) or response of
 * ulCmdId, whatever its header says; byte swapping is its own inverse, so this
 * serves both directions. */
int OctVc1MsgSwap(tOCT_UINT32 ulCmdId, tOCT_BOOL32 fResponse, void* f_pMsg, tOCT_UINT32 f_ulBufSize);

/* The same for an event, header (tOCTVC1_EVENT_HEADER) first. */
int OctVc1EvtHostToNet(void* f_pEvt, tOCT_UINT32 f_ulBufSize);
int OctVc1EvtNetToHost(void* f_pEvt, tOCT_UINT32 f_ulBufSize);

#ifdef __cplusplus
}
#endif

#endif /* OCTVC1_MSG_DEF_H */
