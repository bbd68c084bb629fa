/* Default command images: a complete OCTVC1 command in host byte order whose
 * header carries ulLength = the size of the command structure and
 * ul_Type_R_CmdId = the command id (type 0, R clear, flag bits included);
 * every other header word is 0. Senders copy an image, set their fields,
 * convert to network order and hand it to a session. C and C++. */
#ifndef OCTVC1_CMD_IMAGE_H
#define OCTVC1_CMD_IMAGE_H

#include "octvc1/octvc1_msg_hdr.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Static initialiser of an image's header:
 *   static const tFOO_CMD g_FooImage = { mOCTVC1_CMD_IMAGE_HEADER(tFOO_CMD, cFOO_CID), ... }; */
#define mOCTVC1_CMD_IMAGE_HEADER(cmd_type, cmd_id) \
  { (tOCT_UINT32)sizeof(cmd_type), 0u, (tOCT_UINT32)(cmd_id), 0u, 0u, 0u }

/* Run-time form: fills the header of an image of f_ulSize bytes. */
static inline void OctVc1CmdImageHeaderInit(tOCTVC1_MSG_HEADER* f_pHeader, tOCT_UINT32 f_ulSize,
                                            tOCT_UINT32 f_ulCmdId) {
  f_pHeader->ulLength = f_ulSize;
  f_pHeader->ulTransactionId = 0;
  f_pHeader->ul_Type_R_CmdId = f_ulCmdId & cOCTVC1_MSG_ID_MASK;
  f_pHeader->ulSessionId = 0;
  f_pHeader->ulReturnCode = 0;
  f_pHeader->ulUserInfo = 0;
}

#define mOCTVC1_CMD_IMAGE_INIT(p_image, cmd_id) \
  OctVc1CmdImageHeaderInit(&(p_image)->Header, (tOCT_UINT32)sizeof(*(p_image)), (cmd_id))

#ifdef __cplusplus
}
#endif

#endif /* OCTVC1_CMD_IMAGE_H */
