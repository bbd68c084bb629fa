/* Public types of the transcoding interface shared by libzlq-tc,
 * libzlqtc_node and zlqtc_server. C and C++.
 *
 * Rules:
 * - Every structure is a plain record passed by pointer and owned by the
 *   caller; the libraries never keep a pointer to a caller's record.
 *   usr_priv and the RTP handles (tx_fd, rx_fd, handles written by the
 *   callbacks) are opaque to the libraries and never dereferenced.
 * - Functions return int: 0 on success; -1, a positive zlqtc_error_codes
 *   value, or a module's 32-bit return code on failure. A session creation
 *   also reports its reason in the reply's result.
 * - IPv4 addresses are 32-bit values in host order with the first dotted
 *   octet in the top byte; UDP ports are 32-bit values holding the port.
 * - zlqtc_log_func is each library's process-wide log hook; it may be null.
 * - Text fields are fixed arrays; the libraries always leave them
 *   NUL-terminated within their size. */
#ifndef ZLQTC_H
#define ZLQTC_H

#include "zlqtc/zlqtc_api.h"

#include <stdint.h>

#include "zlqtc/zlqtc_util.h"

#ifdef __cplusplus
extern "C" {
#endif

#define ZLQTC_MAX_HOST_VOCALLO_NIC 32
#define ZLQTC_MAX_MAC_RANGE 32
#define ZLQTC_MAX_ETH_SZ 6
#define ZLQTC_MAC_STR_SZ 18
#define ZLQTC_IP_STR_SZ 25

/* Prints an IPv4 value top octet first: printf(ZLQTC_NIPV4_FMT, ZLQTC_NIPV4(ip)). */
#define ZLQTC_NIPV4_FMT "%u.%u.%u.%u"
#define ZLQTC_NIPV4(ip)                                                                   \
  (unsigned)(((uint32_t)(ip) >> 24) & 0xFFu), (unsigned)(((uint32_t)(ip) >> 16) & 0xFFu), \
      (unsigned)(((uint32_t)(ip) >> 8) & 0xFFu), (unsigned)((uint32_t)(ip)&0xFFu)

/* Codec identifiers: the codec_id of a request leg. Aliases share the value
 * of the first member of their family. */
enum zlqtc_codec_definition {
  ZLQTC_CODEC_MIN_ID = 0, /* bound, not a codec */
  ZLQTC_CODEC_PCMU = 10,
  ZLQTC_CODEC_PCMA = 20,
  ZLQTC_CODEC_L16_1 = 30,
  ZLQTC_CODEC_L16_2 = 40,
  ZLQTC_CODEC_G729AB = 50,
  ZLQTC_CODEC_G722 = 60,
  ZLQTC_CODEC_GSM_FR = 70,
  ZLQTC_CODEC_GSM_EFR = 80,
  ZLQTC_CODEC_AMR = 90,
  ZLQTC_CODEC_AMR_475 = 90,
  ZLQTC_CODEC_AMR_515 = 91,
  ZLQTC_CODEC_AMR_590 = 92,
  ZLQTC_CODEC_AMR_670 = 93,
  ZLQTC_CODEC_AMR_740 = 94,
  ZLQTC_CODEC_AMR_795 = 95,
  ZLQTC_CODEC_AMR_1020 = 96,
  ZLQTC_CODEC_AMR_1220 = 97,
  ZLQTC_CODEC_AMR_WB = 100,
  ZLQTC_CODEC_G726_16 = 110,
  ZLQTC_CODEC_G726_24 = 120,
  ZLQTC_CODEC_G726_32 = 130,
  ZLQTC_CODEC_G726_40 = 140,
  ZLQTC_CODEC_ILBC = 150,
  ZLQTC_CODEC_ILBC_133 = 150,
  ZLQTC_CODEC_ILBC_152 = 160,
  ZLQTC_CODEC_G723_1 = 170,
  ZLQTC_CODEC_G723_1_53 = 170,
  ZLQTC_CODEC_G723_1_63 = 180,
  ZLQTC_CODEC_SIREN7_24 = 190,
  ZLQTC_CODEC_SIREN7_32 = 191,
  ZLQTC_CODEC_SIREN7_48 = 192,
  ZLQTC_CODEC_MAX_ID = 255 /* bound, not a codec */
};

/* Name of a codec identifier ("ZLQTC_CODEC_PCMU"), "Unknown" for others. */
static inline const char* zlqtc_codec_id_decode(uint32_t codec_id) {
  switch (codec_id) {
    case ZLQTC_CODEC_PCMU:
      return "ZLQTC_CODEC_PCMU";
    case ZLQTC_CODEC_PCMA:
      return "ZLQTC_CODEC_PCMA";
    case ZLQTC_CODEC_L16_1:
      return "ZLQTC_CODEC_L16_1";
    case ZLQTC_CODEC_L16_2:
      return "ZLQTC_CODEC_L16_2";
    case ZLQTC_CODEC_G729AB:
      return "ZLQTC_CODEC_G729AB";
    case ZLQTC_CODEC_G722:
      return "ZLQTC_CODEC_G722";
    case ZLQTC_CODEC_GSM_FR:
      return "ZLQTC_CODEC_GSM_FR";
    case ZLQTC_CODEC_GSM_EFR:
      return "ZLQTC_CODEC_GSM_EFR";
    case ZLQTC_CODEC_AMR_475:
      return "ZLQTC_CODEC_AMR_475";
    case ZLQTC_CODEC_AMR_515:
      return "ZLQTC_CODEC_AMR_515";
    case ZLQTC_CODEC_AMR_590:
      return "ZLQTC_CODEC_AMR_590";
    case ZLQTC_CODEC_AMR_670:
      return "ZLQTC_CODEC_AMR_670";
    case ZLQTC_CODEC_AMR_740:
      return "ZLQTC_CODEC_AMR_740";
    case ZLQTC_CODEC_AMR_795:
      return "ZLQTC_CODEC_AMR_795";
    case ZLQTC_CODEC_AMR_1020:
      return "ZLQTC_CODEC_AMR_1020";
    case ZLQTC_CODEC_AMR_1220:
      return "ZLQTC_CODEC_AMR_1220";
    case ZLQTC_CODEC_AMR_WB:
      return "ZLQTC_CODEC_AMR_WB";
    case ZLQTC_CODEC_G726_16:
      return "ZLQTC_CODEC_G726_16";
    case ZLQTC_CODEC_G726_24:
      return "ZLQTC_CODEC_G726_24";
    case ZLQTC_CODEC_G726_32:
      return "ZLQTC_CODEC_G726_32";
    case ZLQTC_CODEC_G726_40:
      return "ZLQTC_CODEC_G726_40";
    case ZLQTC_CODEC_ILBC_133:
      return "ZLQTC_CODEC_ILBC_133";
    case ZLQTC_CODEC_ILBC_152:
      return "ZLQTC_CODEC_ILBC_152";
    case ZLQTC_CODEC_G723_1_53:
      return "ZLQTC_CODEC_G723_1_53";
    case ZLQTC_CODEC_G723_1_63:
      return "ZLQTC_CODEC_G723_1_63";
    case ZLQTC_CODEC_SIREN7_24:
      return "ZLQTC_CODEC_SIREN7_24";
    case ZLQTC_CODEC_SIREN7_32:
      return "ZLQTC_CODEC_SIREN7_32";
    case ZLQTC_CODEC_SIREN7_48:
      return "ZLQTC_CODEC_SIREN7_48";
    default:
      return "Unknown";
  }
}
#define ZLQTC_CODEC_ID_DECODE(codec_id) zlqtc_codec_id_decode(codec_id)

enum zlqtc_error_codes {
  ZLTC_OK = 0,
  ZLTC_ERROR = 1, /* generic; also the result while a creation is in progress */
  ZLTC_ERROR_MEM_ALLOC = 2,
  ZLTC_ERROR_ALL_CHANNELS_BUSY = 3,
  ZLTC_ERROR_INTERNAL_LOGIC_ERROR = 4,
  ZLTC_ERROR_FAILED_TO_CREATE_RTP_SESSION = 5,
  ZLTC_ERROR_FAILED_TO_CONNECT_TERMS = 6,
  ZLTC_ERROR_INVALID_CODEC_REQ = 7,
  ZLTC_ERROR_INVALID_CODEC_ID_A_IN_CODEC_REQ = 8,
  ZLTC_ERROR_INVALID_CODEC_ID_B_IN_CODEC_REQ = 9,
  ZLTC_ERROR_INVALID_CODEC_ID_TO_IANA = 10,
  ZLTC_ERROR_CREATE_RTP_PORT = 11,
  ZLTC_ERROR_CREATE_RTP = 12
};

/* Side of a session. */
enum zlqtc_rpt_session_type { ZLQTC_RTP_SESSION_A = 0, ZLQTC_RTP_SESSION_B = 1 };

/* One direction of a request. */
typedef struct zlqtc_codec_request_leg {
  uint32_t codec_id;      /* zlqtc_codec_definition */
  uint32_t ms;            /* packet time, a multiple of 10 */
  uint32_t host_ip;       /* 0: the module's host-interface address (written back) */
  uint32_t host_netmask;  /* 0: the host-interface netmask (written back) */
  uint32_t host_udp_port; /* outside server mode set by create_rtp_port */
} zlqtc_codec_request_leg_t;

typedef struct zlqtc_codec_request {
  void* usr_priv;      /* handed back to every callback of the session; never sent */
  uint64_t tag;        /* owner tag */
  uint8_t rtcp_enable; /* non-zero: RTCP on both of the module's RTP sessions */
  zlqtc_codec_request_leg_t a;
  zlqtc_codec_request_leg_t b;
} zlqtc_codec_request_t;

typedef struct zlqtc_codec_reply_leg {
  uint32_t codec_ip; /* the module's RTP endpoint (RTCP on port + 1) */
  uint32_t codec_netmask;
  uint32_t codec_udp_port;
  uint32_t host_ip; /* the application's endpoint (RTCP on port + 1) */
  uint32_t host_netmask;
  uint32_t host_udp_port;
  uint32_t iana_code; /* RTP payload type of this leg */
} zlqtc_codec_reply_leg_t;

typedef struct zlqtc_codec_reply {
  uint32_t codec_module_session_idx; /* id of the module carrying the session */
  uint32_t codec_rtp_session_idx;    /* session identity: module id << 16 | slot */
  zlqtc_codec_reply_leg_t a;
  zlqtc_codec_reply_leg_t b;
  void* tx_fd;
  uint32_t tx_iana;
  void* rx_fd;
  uint32_t rx_iana;
  int32_t result; /* zlqtc_error_codes, 0 on success */
} zlqtc_codec_reply_t;

typedef struct zlqtc_eth_mac {
  char mac_str[ZLQTC_MAC_STR_SZ]; /* "%02x-%02x-%02x-%02x-%02x-%02x" */
  uint8_t mac[ZLQTC_MAX_ETH_SZ];
} zlqtc_eth_mac_t;

typedef struct zlqtc_ip {
  char ip_str[ZLQTC_IP_STR_SZ];
  uint32_t ip;
} zlqtc_ip_t;

/* One host network interface with modules behind it. */
typedef struct zlqtc_host_nic_vocallo_cfg {
  uint32_t vocallo_base_udp_port; /* module n of the interface gets base + 2000 n */
  uint32_t vocallo_ip;            /* module n gets vocallo_ip + n */
  uint32_t vocallo_ip_netmask;
  uint32_t host_ip;
  uint32_t host_ip_netmask;
  uint32_t gateway_ip;
  zlqtc_eth_mac_t host_mac;
  zlqtc_eth_mac_t vocallo_macs[ZLQTC_MAX_MAC_RANGE];
  uint32_t vocallo_macs_sz; /* 0, or 32 and more: every module is admitted */
  uint8_t silence_suppression;
} zlqtc_host_nic_vocallo_cfg_t;

typedef int (*zlqtc_log_func_t)(int level, const char* format, ...);

/* Application callbacks; each returns 0 on success. */
typedef int (*zlqtc_create_rtp_func_t)(void* usr_priv, zlqtc_codec_request_leg_t* request_leg,
                                       zlqtc_codec_reply_leg_t* reply_leg, void** rtp_fd);
typedef int (*zlqtc_create_rtp_port_func_t)(void* usr_priv, uint32_t host_ip, uint32_t* port, void** rtp_fd);
typedef int (*zlqtc_destroy_rtp_func_t)(void* usr_priv, void* rtp_fd);
typedef int (*zlqtc_release_rtp_port_func_t)(void* usr_priv, uint32_t host_ip, uint32_t port, void* rtp_fd);

/* The configuration block each transcoding library copies at start. */
typedef struct zlqtc_init_cfg {
  int operation_mode; /* zlqtc_operation_modes */
  uint32_t host_nic_vocallo_sz;
  zlqtc_host_nic_vocallo_cfg_t host_nic_vocallo_cfg[ZLQTC_MAX_HOST_VOCALLO_NIC];
  zlqtc_log_func_t log;
  zlqtc_create_rtp_func_t create_rtp;
  zlqtc_create_rtp_port_func_t create_rtp_port;
  zlqtc_destroy_rtp_func_t destroy_rtp;
  zlqtc_release_rtp_port_func_t release_rtp_port;
} zlqtc_init_cfg_t;

/* Discovery records. */
typedef struct zlqtc_vocallo_map {
  uint8_t init;
  zlqtc_eth_mac_t v_mac;
  zlqtc_ip_t v_ip;
  uint32_t v_eth_port;
  uint32_t tdm_timestamp_reg;
  uint32_t error;
} zlqtc_vocallo_map_t;

typedef struct zlqtc_nic_vocallo_map {
  uint8_t init;
  zlqtc_eth_mac_t nic_mac;
  zlqtc_ip_t nic_ip;
  zlqtc_ip_t nic_netmask;
  zlqtc_ip_t voc_base_ip;
  zlqtc_ip_t voc_base_netmask;
  int voc_base_udp_prot;
  int voc_mods_sz;
  zlqtc_vocallo_map_t voc_map[ZLQTC_MAX_MAC_RANGE];
} zlqtc_nic_vocallo_map_t;

/* RTP statistics; a 64-bit counter is two words, the high word first. */
typedef struct zlqtc_rtp_global_stats {
  uint32_t NumMember;
  uint32_t NumSender;
  uint32_t SessionStartTime; /* units of 10 ms */
  uint32_t RxByePktCnt;
  uint32_t RxSenderJoinCnt;
  uint32_t RxMemberJoinCnt;
  uint32_t ErrCollisionCnt;
  uint32_t ErrLoopCnt;
  uint32_t ErrRtcpPktInvalidCnt;
} zlqtc_rtp_global_stats_t;

typedef struct zlqtc_rtcp_sender_stats {
  uint32_t SentPktCnt[2];
  uint32_t SentByteCnt[2];
  uint32_t NtpTimestamp[2];
  uint32_t RtpTimestamp;
  uint32_t SenderSsrc;
  uint32_t SenderStartTime;
  uint32_t SenderReportCnt;
  uint32_t SenderState;
  uint32_t LastSenderReportTime;
  uint32_t SsrcChangeCnt;
} zlqtc_rtcp_sender_stats_t;

typedef struct zlqtc_rtcp_receiver_stats {
  uint32_t ulHighestSeqNumber;
  uint32_t ulCumulativeLostCnt;
  uint32_t ulFractionLost;
  uint32_t ulInterArrivalJitter;
  uint32_t ulMaxFractionLost;
  uint32_t ulMaxInterArrivalJitter;
  uint32_t ulAverageFractionLost;
  uint32_t ulAverageInterArrivalJitter;
  uint32_t ulReceiverStartTime;
  uint32_t ulReceiverReportCnt;
  uint32_t ulLastReceiverReportTime;
  uint32_t ulRemoteSenderSsrc;
  uint32_t ulAlarmRxThreshold;
  uint32_t ulAlarmRxThresholdCnt;
} zlqtc_rtcp_receiver_stats_t;

typedef struct zlqtc_rtp_local_stats {
  uint32_t ReceivedPktCnt[2];
  uint32_t ReceivedByteCnt[2];
  zlqtc_rtcp_sender_stats_t SenderStats;
  zlqtc_rtcp_receiver_stats_t ReceiverStats;
} zlqtc_rtp_local_stats_t;

typedef struct zlqtc_rtp_remote_stats {
  uint32_t RoundTripTime;
  uint32_t MaxRoundTripTime;
  uint32_t AverageRoundTripTime;
  zlqtc_rtcp_sender_stats_t SenderStats;
  zlqtc_rtcp_receiver_stats_t ReceiverStats;
} zlqtc_rtp_remote_stats_t;

typedef struct zlqtc_rtp_stats {
  zlqtc_rtp_global_stats_t stats;
  zlqtc_rtp_local_stats_t local_stats;
  zlqtc_rtp_remote_stats_t remote_stats;
} zlqtc_rtp_stats_t;

/* The library's log hook; null silences it. */
ZLQTC_API extern zlqtc_log_func_t zlqtc_log_func;

#ifdef __cplusplus
}
#endif

#endif /* ZLQTC_H */
