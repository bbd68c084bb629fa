/* OCTVC1 VSPMP_VOC group (0x012): voice terminations and voice profiles.
 * Structures are in host order in memory; octvc1_msg_def.h converts them.
 * C and C++. */
#ifndef OCTVC1_VSPMP_VOC_H
#define OCTVC1_VSPMP_VOC_H

#include "octvc1/octvc1_msg_common.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Command ids. TERM_OPEN is the module's; the others are fixed here, once, in
 * the free space after it (none is long or without response). */
#define cOCTVC1_VSPMP_VOC_MSG_MODULE_MODIFY_PROFILE_MC_CID 0x0012000Bu
#define cOCTVC1_VSPMP_VOC_MSG_TERM_OPEN_CID 0x00120028u
#define cOCTVC1_VSPMP_VOC_MSG_TERM_CLOSE_CID 0x00120029u
#define cOCTVC1_VSPMP_VOC_MSG_TERM_CONNECT_CID 0x0012002Au
#define cOCTVC1_VSPMP_VOC_MSG_TERM_DISCONNECT_CID 0x0012002Bu

/* Vocoder types: the bit number in aulAllowedVocoders[0]. */
#define cOCTVC1_VSPMP_VOC_VOCODER_TYPE_ENUM_PCM 0u
#define cOCTVC1_VSPMP_VOC_VOCODER_TYPE_ENUM_G726 1u
#define cOCTVC1_VSPMP_VOC_VOCODER_TYPE_ENUM_G722 2u
#define cOCTVC1_VSPMP_VOC_VOCODER_TYPE_ENUM_G723_1 3u
#define cOCTVC1_VSPMP_VOC_VOCODER_TYPE_ENUM_GSM_FR 5u
#define cOCTVC1_VSPMP_VOC_VOCODER_TYPE_ENUM_G729AB 6u
#define cOCTVC1_VSPMP_VOC_VOCODER_TYPE_ENUM_AMR 9u
#define cOCTVC1_VSPMP_VOC_VOCODER_TYPE_ENUM_AMR_WB 10u
#define cOCTVC1_VSPMP_VOC_VOCODER_TYPE_ENUM_GSM_EFR 11u
#define cOCTVC1_VSPMP_VOC_VOCODER_TYPE_ENUM_ILBC 13u
#define cOCTVC1_VSPMP_VOC_VOCODER_TYPE_ENUM_SIREN7 14u

/* ulOperState of a termination. */
#define cOCTVC1_VSPMP_VOC_TERM_OPER_STATE_ENUM_IDLE 0u
#define cOCTVC1_VSPMP_VOC_TERM_OPER_STATE_ENUM_VOICE 1u

/* ulPcmLaw of a voice profile; profiles 0..3 carry the law of their index. */
#define cOCTVC1_VSPMP_VOC_PCM_LAW_ENUM_ULAW 0u
#define cOCTVC1_VSPMP_VOC_PCM_LAW_ENUM_ALAW 1u
#define cOCTVC1_VSPMP_VOC_PCM_LAW_ENUM_LINEAR 2u
#define cOCTVC1_VSPMP_VOC_PCM_LAW_ENUM_LINEAR_16K 3u

/* ulTxOutPktSize that lets the module pick the packet size. */
#define cOCTVC1_VSPMP_VOC_TX_OUT_PKT_SIZE_AUTO 0xFFFFu

#define cOCTVC1_VSPMP_VOC_ALLOWED_VOCODER_WORDS 2u

/* ---- TERM_OPEN */
typedef struct {
  tOCTVC1_MSG_HEADER Header;
  tOCT_UINT32 ulOperState;
  tOCT_UINT32 ulProfileIndex;
  tOCT_UINT32 ulTxOutPktSize; /* samples at 8 kHz per packet: packet time x 8 */
  tOCT_BOOL32 ulPktTestModeFlag;
  tOCT_UINT32 ulRxExpectedVocoderType;
  tOCT_UINT32 ulTxVocoderType;
  tOCT_UINT32 ulTxEncdrRate;
  tOCT_UINT32 aulAllowedVocoders[cOCTVC1_VSPMP_VOC_ALLOWED_VOCODER_WORDS];
} tOCTVC1_VSPMP_VOC_MSG_TERM_OPEN_CMD;

typedef struct {
  tOCTVC1_MSG_HEADER Header;
  tOCTVC1_HANDLE hTerm;
} tOCTVC1_VSPMP_VOC_MSG_TERM_OPEN_RSP;

/* ---- TERM_CLOSE */
typedef struct {
  tOCTVC1_MSG_HEADER Header;
  tOCTVC1_HANDLE hTerm;
} tOCTVC1_VSPMP_VOC_MSG_TERM_CLOSE_CMD;

typedef struct {
  tOCTVC1_MSG_HEADER Header;
  tOCTVC1_HANDLE hTerm;
} tOCTVC1_VSPMP_VOC_MSG_TERM_CLOSE_RSP;

/* ---- TERM_CONNECT: joins two terminations; the module transcodes between them. */
typedef struct {
  tOCTVC1_MSG_HEADER Header;
  tOCTVC1_HANDLE hTermFirst;
  tOCTVC1_HANDLE hTermSecond;
  tOCT_BOOL32 ulForceFlag;
} tOCTVC1_VSPMP_VOC_MSG_TERM_CONNECT_CMD;

typedef struct {
  tOCTVC1_MSG_HEADER Header;
} tOCTVC1_VSPMP_VOC_MSG_TERM_CONNECT_RSP;

/* ---- TERM_DISCONNECT */
typedef struct {
  tOCTVC1_MSG_HEADER Header;
  tOCTVC1_HANDLE hTerm;
} tOCTVC1_VSPMP_VOC_MSG_TERM_DISCONNECT_CMD;

typedef struct {
  tOCTVC1_MSG_HEADER Header;
  tOCTVC1_HANDLE hTerm;
} tOCTVC1_VSPMP_VOC_MSG_TERM_DISCONNECT_RSP;

/* ---- MODULE_MODIFY_PROFILE_MC: one of the module's voice profiles. */
typedef struct {
  tOCT_UINT32 ulPcmLaw;
  tOCT_BOOL32 ulTxEnableSilenceSuppressionFlag;
  tOCT_UINT32 ulRxJitterMode;
  tOCT_UINT32 ulRxJitterMaxDelayMs;
  tOCT_UINT32 ulTxG726Format;
  tOCT_BOOL32 ulEchoCancellerEnableFlag;
} tOCTVC1_VSPMP_VOC_MC_PROFILE;

typedef struct {
  tOCTVC1_MSG_HEADER Header;
  tOCT_UINT32 ulProfileIndex;
  tOCT_BOOL32 ulRestoreDefaultFlag;
  tOCTVC1_VSPMP_VOC_MC_PROFILE McProfile;
} tOCTVC1_VSPMP_VOC_MSG_MODULE_MODIFY_PROFILE_MC_CMD;

typedef struct {
  tOCTVC1_MSG_HEADER Header;
  tOCT_UINT32 ulProfileIndex;
} tOCTVC1_VSPMP_VOC_MSG_MODULE_MODIFY_PROFILE_MC_RSP;

#ifdef __cplusplus
}
#endif

#endif /* OCTVC1_VSPMP_VOC_H */
