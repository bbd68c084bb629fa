/* OCTVC1 MAIN group (0x011): module maintenance, versions, files, logs,
 * events, and the CPU-usage report event. Structures are in host order in
 * memory; octvc1_msg_def.h converts them. C and C++. */
#ifndef OCTVC1_MAIN_H
#define OCTVC1_MAIN_H

#include "octvc1/octvc1_msg_common.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Command ids, flag bits included (0x8000 long, 0x4000 no response). */
#define cOCTVC1_MAIN_MSG_FILE_OPEN_CID 0x0011800Fu
/* The upper half is the group, the lower half flags plus number: 0x00118010 is group 0x011, long
   flag 0x8000, number 0x010. */
#define cOCTVC1_MAIN_MSG_FILE_CLOSE_CID 0x00118010u
#define cOCTVC1_MAIN_MSG_FILE_WRITE_CID 0x00118012u
/* Unlike the other four file commands, READ does not carry the long flag. */
#define cOCTVC1_MAIN_MSG_FILE_READ_CID 0x00110013u
#define cOCTVC1_MAIN_MSG_FILE_DELETE_CID 0x00118111u
#define cOCTVC1_MAIN_MSG_LOG_READ_ENTRY_CID 0x00110018u
#define cOCTVC1_MAIN_MSG_LOG_ERASE_CID 0x00118019u
#define cOCTVC1_MAIN_MSG_LICENSING_INFO_CID 0x0011001Au
#define cOCTVC1_MAIN_MSG_MODULE_GET_VERSION_CID 0x0011001Bu
/* The one id in this list with the no-response flag 0x4000; a sender must not wait for an answer. */
#define cOCTVC1_MAIN_MSG_OCT1010_RESET_CID 0x0011401Cu
#define cOCTVC1_MAIN_MSG_OCT1010_INFO_CID 0x0011001Du
#define cOCTVC1_MAIN_MSG_REGISTER_READ_CID 0x00110021u
#define cOCTVC1_MAIN_MSG_MODULE_CLEANUP_API_RESOURCE_CID 0x00118023u
#define cOCTVC1_MAIN_MSG_MODULE_STATS_SCHEDULER_CID 0x0011002Bu
#define cOCTVC1_MAIN_MSG_MODULE_MODIFY_EVT_CID 0x0011002Eu
#define cOCTVC1_MAIN_MSG_PROCESS_MONITOR_CPU_USAGE_CID 0x00110031u

/* Event ids. */
#define cOCTVC1_MAIN_MSG_PROCESS_CPU_USAGE_REPORT_EID 0x00210002u

/* Bits of ulEventMask (MODULE_MODIFY_EVT). */
#define cOCTVC1_MAIN_EVT_MASK_PROCESS_CPU_USAGE_REPORT 0x00000008u

/* ulAccessMode of FILE_OPEN. */
#define cOCTVC1_MAIN_FILE_ACCESS_MODE_READ 1u
#define cOCTVC1_MAIN_FILE_ACCESS_MODE_WRITE 2u

/* These lengths size arrays inside the messages, so changing one moves every later field and
   breaks the layout agreed with the module. The text and data lengths are multiples of 4, which
   keeps the following words aligned without padding. */
#define cOCTVC1_MAIN_FILE_NAME_MAX_LENGTH 128u
#define cOCTVC1_MAIN_FILE_DATA_MAX_LENGTH 400u
#define cOCTVC1_MAIN_VERSION_STRING_LENGTH 40u
#define cOCTVC1_MAIN_OCT1010_VERSION_STRING_LENGTH 24u
#define cOCTVC1_MAIN_LICENSING_FEATURE_NAME_LENGTH 64u
#define cOCTVC1_MAIN_LOG_MSG_LENGTH 48u
#define cOCTVC1_MAIN_LOG_READ_MAX_ENTRY 5u

/* ---- MODULE_CLEANUP_API_RESOURCE: frees every API object of the chosen kinds. */
typedef struct {
  /* The header is six words, 24 bytes; with the 17 flag words the command takes 92 bytes. */
  tOCTVC1_MSG_HEADER Header;
  tOCT_BOOL32 ulCppRxIpPortFlag;
  tOCT_BOOL32 ulCppForwardFlag;
  tOCT_BOOL32 ulCppMemoryFlag;
  tOCT_BOOL32 ulNetEthLinkFlag;
  tOCT_BOOL32 ulNetGatewayFlag;
  tOCT_BOOL32 ulNetLocalHostFlag;
  tOCT_BOOL32 ulNetRtpSessionFlag;
  tOCT_BOOL32 ulNetRtpMemberFlag;
  tOCT_BOOL32 ulVspMpVocTermFlag;
  tOCT_BOOL32 ulVspMpVocTermConnectFlag;
  tOCT_BOOL32 ulVspMpVocProfileFlag;
  tOCT_BOOL32 ulVspMpVocConferenceFlag;
  tOCT_BOOL32 ulVspMpVocPlayoutFlag;
  tOCT_BOOL32 ulMainFileFlag;
  tOCT_BOOL32 ulMainEventFlag;
  /* The video flags follow the MAIN ones instead of joining the other VspMp flags. Field order is
     the message layout, so do not regroup them. */
  tOCT_BOOL32 ulVspMpVideoTermFlag;
  tOCT_BOOL32 ulVspMpVideoMixerFlag;
} tOCTVC1_MAIN_MSG_MODULE_CLEANUP_API_RESOURCE_CMD;

typedef struct {
  tOCTVC1_MSG_HEADER Header;
} tOCTVC1_MAIN_MSG_MODULE_CLEANUP_API_RESOURCE_RSP;

/* ---- OCT1010_RESET: the module restarts and sends no response. */
typedef struct {
  tOCTVC1_MSG_HEADER Header;
} tOCTVC1_MAIN_MSG_OCT1010_RESET_CMD;

/* Stands for no real message, but the OCTVC1_MSG_TRAITS macro in octvc1_msg.hpp names a _RSP type
   for each command it is applied to. */
typedef struct {
  tOCTVC1_MSG_HEADER Header;
} tOCTVC1_MAIN_MSG_OCT1010_RESET_RSP;

/* ---- MODULE_GET_VERSION */
typedef struct {
  tOCTVC1_MSG_HEADER Header;
} tOCTVC1_MAIN_MSG_MODULE_GET_VERSION_CMD;

/* Texts are NUL-padded but need not be terminated. */
typedef struct {
  tOCTVC1_MSG_HEADER Header;
  /* A text may fill all 40 bytes with no NUL, so copy or print it with a length bound. The
     firmware text has no id word; the five API versions are pairs of id and text, giving 24 + 40 +
     5 * 44 = 284 bytes. */
  tOCT_INT8_CHAR szFirmwareVersion[cOCTVC1_MAIN_VERSION_STRING_LENGTH];
  tOCT_UINT32 ulMainApiVersionId;
  tOCT_INT8_CHAR szMainApiVersion[cOCTVC1_MAIN_VERSION_STRING_LENGTH];
  tOCT_UINT32 ulCppApiVersionId;
  tOCT_INT8_CHAR szCppApiVersion[cOCTVC1_MAIN_VERSION_STRING_LENGTH];
  tOCT_UINT32 ulVspMpVocApiVersionId;
  tOCT_INT8_CHAR szVspMpVocApiVersion[cOCTVC1_MAIN_VERSION_STRING_LENGTH];
  tOCT_UINT32 ulVspMpVidApiVersionId;
  tOCT_INT8_CHAR szVspMpVidApiVersion[cOCTVC1_MAIN_VERSION_STRING_LENGTH];
  tOCT_UINT32 ulNetApiVersionId;
  tOCT_INT8_CHAR szNetApiVersion[cOCTVC1_MAIN_VERSION_STRING_LENGTH];
} tOCTVC1_MAIN_MSG_MODULE_GET_VERSION_RSP;

/* ---- OCT1010_INFO: device identity; also the discovery broadcast. */
typedef struct {
  tOCTVC1_MSG_HEADER Header;
} tOCTVC1_MAIN_MSG_OCT1010_INFO_CMD;

/* 688 bytes. */
typedef struct {
  /* 24 header, 36 up to the project number, 64 for eight MACs, 28 for the ID version, 8 for TDM,
     16 for two MACs and 512 of user info add up to 688. */
  tOCTVC1_MSG_HEADER Header;
  tOCT_UINT32 ulOCT1010VersionId;
  tOCT_INT8_CHAR szOCT1010Version[cOCTVC1_MAIN_OCT1010_VERSION_STRING_LENGTH];
  tOCT_UINT32 ulSerialNumber;
  tOCT_UINT32 ulProjectNumber;
  /* Each entry is 8 bytes with two reserved ones in front, so read the address from abyMacAddress
     and not from the start of the entry. */
  tOCTDEV_MAC_ADDRESS aOCT1010MacAddress[8];
  tOCT_UINT32 ulOCT1010IDVersionId;
  tOCT_INT8_CHAR szOCT1010IDVersion[cOCTVC1_MAIN_OCT1010_VERSION_STRING_LENGTH];
  tOCT_UINT32 ulTdmNumStream;
  tOCT_UINT32 ulTdmStreamFrequency;
  tOCTDEV_MAC_ADDRESS aMacAddress[2]; /* the device's two Ethernet ports */
  tOCT_UINT32 aulUserInfo[128];       /* opaque: kept as received, never converted */
} tOCTVC1_MAIN_MSG_OCT1010_INFO_RSP;

/* ---- LICENSING_INFO: one feature-table entry per command, walked by cursor. */
typedef struct {
  /* The same cursor travels both ways: the command says where to read, and the response's
     ulGetMode tells whether the walk goes on. Start with FIRST and stop at DONE. */
  tOCT_INT8_CHAR szFeatureName[cOCTVC1_MAIN_LICENSING_FEATURE_NAME_LENGTH];
  tOCT_UINT32 ulGetMode;
} tOCTVC1_MAIN_LICENSING_FEATURE_CURSOR;

typedef struct {
  tOCTVC1_MSG_HEADER Header;
  tOCTVC1_MAIN_LICENSING_FEATURE_CURSOR ObjectGet;
} tOCTVC1_MAIN_MSG_LICENSING_INFO_CMD;

/* 108 bytes. */
typedef struct {
  /* 24 header + 68 cursor + 4 * 4 = 108. */
  tOCTVC1_MSG_HEADER Header;
  tOCTVC1_MAIN_LICENSING_FEATURE_CURSOR ObjectGet;
  tOCT_UINT32 ulFeatureType;
  tOCT_BOOL32 ulManagedFlag;
  tOCT_UINT32 ulLicenseValue;
  tOCT_UINT32 ulCurrentCount;
} tOCTVC1_MAIN_MSG_LICENSING_INFO_RSP;

/* ---- REGISTER_READ: timing registers. */
typedef struct {
  tOCTVC1_MSG_HEADER Header;
} tOCTVC1_MAIN_MSG_REGISTER_READ_CMD;

typedef struct {
  tOCTVC1_MSG_HEADER Header;
  tOCT_UINT32 ulTdmTimestampReg;
  tOCT_UINT32 ulNanoSecondCounterReg;
} tOCTVC1_MAIN_MSG_REGISTER_READ_RSP;

/* ---- MODULE_STATS_SCHEDULER */
typedef struct {
  tOCTVC1_MSG_HEADER Header;
  /* A one-word handle, not the three-word tOCTVC1_HANDLE; cOCTVC1_MAIN_PROCESS_VSPMGR names the
     voice engine's process. */
  tOCTVC1_HANDLE_OBJECT hVspMgrProcess;
} tOCTVC1_MAIN_MSG_MODULE_STATS_SCHEDULER_CMD;

typedef struct {
  tOCTVC1_MSG_HEADER Header;
  tOCT_UINT32 ulNumActiveCore;
  tOCT_UINT32 ulNumTask;
  tOCT_UINT32 ulCpuUsagePercent;
  tOCT_UINT32 ulMaxCpuUsagePercent;
  tOCT_UINT32 ulTaskSwitchCnt;
  tOCT_UINT32 ulMissedDeadlineCnt;
  tOCT_UINT32 ulOverrunCnt;
  tOCT_UINT32 ulIdleTimeUs;
  tOCT_UINT32 ulMipsProtectionCnt;
} tOCTVC1_MAIN_MSG_MODULE_STATS_SCHEDULER_RSP;

/* ---- PROCESS_MONITOR_CPU_USAGE: alarm thresholds of the CPU-usage report. */
typedef struct {
  tOCTVC1_MSG_HEADER Header;
  tOCTVC1_HANDLE_OBJECT hProcess;
  /* Only the thresholds are set here. Whether the report event is sent, and where to, is chosen
     with MODULE_MODIFY_EVT and its CPU-usage mask bit. */
  tOCT_UINT32 ulAlarmThresholdHighPercent;
  tOCT_UINT32 ulAlarmThresholdLowPercent;
} tOCTVC1_MAIN_MSG_PROCESS_MONITOR_CPU_USAGE_CMD;

typedef struct {
  tOCTVC1_MSG_HEADER Header;
  tOCTVC1_HANDLE_OBJECT hProcess;
} tOCTVC1_MAIN_MSG_PROCESS_MONITOR_CPU_USAGE_RSP;

/* ---- MODULE_MODIFY_EVT: which events the module sends, and where. */
typedef struct {
  tOCTVC1_MSG_HEADER Header;
  tOCT_UINT32 ulEventMask;
  tOCT_UINT32 ulUserEventId;
  /* Object, port and FIFO together name the destination, in the same form as in CPP FORWARD_OPEN.
     This handle has three words, unlike the one-word process handles above. */
  tOCTVC1_HANDLE hEventDestObj;
  tOCT_UINT32 ulEventDestObjPort;
  tOCT_UINT32 ulEventDestObjFifoId;
} tOCTVC1_MAIN_MSG_MODULE_MODIFY_EVT_CMD;

typedef struct {
  tOCTVC1_MSG_HEADER Header;
} tOCTVC1_MAIN_MSG_MODULE_MODIFY_EVT_RSP;

/* ---- LOG_READ_ENTRY: up to five log entries per command. */
typedef struct {
  tOCTVC1_MSG_HEADER Header;
  tOCT_BOOL32 ulGetNewestFlag;
} tOCTVC1_MAIN_MSG_LOG_READ_ENTRY_CMD;

typedef struct {
  /* Four words and 48 text bytes make 64 bytes per entry. */
  tOCT_UINT32 ulLogSeqNumber;
  tOCT_UINT32 ulLogTimestamp;
  tOCT_UINT32 ulLogReserved0;
  tOCT_UINT32 ulLogReserved1;
  tOCT_INT8_CHAR achLogMsg[cOCTVC1_MAIN_LOG_MSG_LENGTH]; /* need not be terminated */
} tOCTVC1_MAIN_LOG_ENTRY;

/* 348 bytes. */
typedef struct {
  tOCTVC1_MSG_HEADER Header;
  /* The array has a fixed size whatever this count says, so bound the count by
     cOCTVC1_MAIN_LOG_READ_MAX_ENTRY before indexing. Entry i starts at byte 28 + 64 * i; the last
     one starts at 284 and ends at 348. */
  tOCT_UINT32 ulNumLogEntry;
  tOCTVC1_MAIN_LOG_ENTRY aLogEntry[cOCTVC1_MAIN_LOG_READ_MAX_ENTRY];
} tOCTVC1_MAIN_MSG_LOG_READ_ENTRY_RSP;

/* ---- LOG_ERASE */
typedef struct {
  tOCTVC1_MSG_HEADER Header;
} tOCTVC1_MAIN_MSG_LOG_ERASE_CMD;

typedef struct {
  tOCTVC1_MSG_HEADER Header;
} tOCTVC1_MAIN_MSG_LOG_ERASE_RSP;

/* ---- Files on the module. */
typedef struct {
  tOCTVC1_MSG_HEADER Header;
  tOCT_INT8_CHAR szFileName[cOCTVC1_MAIN_FILE_NAME_MAX_LENGTH];
  tOCT_UINT32 ulAccessMode;
} tOCTVC1_MAIN_MSG_FILE_OPEN_CMD;

/* 28 bytes. */
typedef struct {
  tOCTVC1_MSG_HEADER Header;
  /* Later reads, writes and the close name the file by this handle; only open and delete use the
     file name. */
  tOCTVC1_HANDLE_OBJECT hFile;
} tOCTVC1_MAIN_MSG_FILE_OPEN_RSP;

typedef struct {
  tOCTVC1_MSG_HEADER Header;
  tOCTVC1_HANDLE_OBJECT hFile;
  /* One response holds at most 400 bytes, so 1000 bytes take at least three reads. No offset field
     exists here or in FILE_WRITE, so issue the chunks in file order. */
  tOCT_UINT32 ulMaxNumBytesToRead;
} tOCTVC1_MAIN_MSG_FILE_READ_CMD;

/* 428 bytes. */
typedef struct {
  tOCTVC1_MSG_HEADER Header;
  /* Tells how much of abyData is valid; the structure stays 24 + 4 + 400 = 428 bytes even for a
     short read. */
  tOCT_UINT32 ulNumBytesRead;
  tOCT_UINT8 abyData[cOCTVC1_MAIN_FILE_DATA_MAX_LENGTH];
} tOCTVC1_MAIN_MSG_FILE_READ_RSP;

typedef struct {
  tOCTVC1_MSG_HEADER Header;
  tOCTVC1_HANDLE_OBJECT hFile;
  /* Must not exceed the 400 bytes of abyData. A default image sets ulLength to the full 432 bytes,
     so this field alone marks where the data ends. */
  tOCT_UINT32 ulNumBytesToWrite;
  tOCT_UINT8 abyData[cOCTVC1_MAIN_FILE_DATA_MAX_LENGTH];
} tOCTVC1_MAIN_MSG_FILE_WRITE_CMD;

/* 28 bytes. */
typedef struct {
  tOCTVC1_MSG_HEADER Header;
  /* Compare with ulNumBytesToWrite to notice a short write. */
  tOCT_UINT32 ulNumBytesWritten;
} tOCTVC1_MAIN_MSG_FILE_WRITE_RSP;

typedef struct {
  tOCTVC1_MSG_HEADER Header;
  tOCTVC1_HANDLE_OBJECT hFile;
} tOCTVC1_MAIN_MSG_FILE_CLOSE_CMD;

/* 24 bytes. */
typedef struct {
  tOCTVC1_MSG_HEADER Header;
} tOCTVC1_MAIN_MSG_FILE_CLOSE_RSP;

typedef struct {
  tOCTVC1_MSG_HEADER Header;
  tOCT_INT8_CHAR szFileName[cOCTVC1_MAIN_FILE_NAME_MAX_LENGTH];
} tOCTVC1_MAIN_MSG_FILE_DELETE_CMD;

/* 152 bytes: the name of the deleted file. */
typedef struct {
  tOCTVC1_MSG_HEADER Header;
  tOCT_INT8_CHAR szFileName[cOCTVC1_MAIN_FILE_NAME_MAX_LENGTH];
} tOCTVC1_MAIN_MSG_FILE_DELETE_RSP;

/* ---- Events. */

/* CPU-usage report of a monitored process: six 32-bit words. */
typedef struct {
  /* Events start with their own header type, three words by the six-word total, and not with the
     six-word tOCTVC1_MSG_HEADER. Convert them with the OctVc1Evt functions, as the message ones
     would take body words for header words. */
  tOCTVC1_EVENT_HEADER Header;
  tOCTVC1_HANDLE_OBJECT hProcess;
  tOCT_UINT32 ulProcessImageType;
  tOCT_UINT32 ulProcessCpuUsagePercent;
} tOCTVC1_MAIN_MSG_PROCESS_CPU_USAGE_REPORT_EVT;

#ifdef __cplusplus
}
#endif

#endif /* OCTVC1_MAIN_H */
