// Module contexts, their session slots, the module list and the library's
// global state, with the small operations that create, find, count and
// release them.
//
// Concurrency: each context's `lock` guards its session slots, the cursor
// that hands them out and its port pool (GUARDED_BY below); while the module
// serves sessions, the library's own senders of commands hold it too (the
// session road, the accessors, the event poll, a reset, a restore), so that
// they go one at a time.
// The module-state flags, the session count, the slot states and the
// execution-time figures are also read (and the flags written) by threads
// that do not hold the lock, so they are atomic. g_zlqtc_lock guards only
// g_cur_app. The list itself changes only during detection and deactivation,
// which must not overlap with anything else: they set contexts up and read
// what the commands answered without the lock.
#pragma once

#include <atomic>
#include <cstdint>

#include "octvc1/octvc1_msg_list.h"
#include "octvc1/octvc1_pkt_api_link.h"
#include "zlqtc/zlqtc.h"
#include "zlqtc/zlqtc_module_cmd.h"
#include "zlq_locks/mutex.h"

inline constexpr std::uint32_t kZlqMaxSessions = 480;  // slots 1..480 per module
inline constexpr std::uint32_t kZlqUdpPortsPerModule = 2000;
inline constexpr std::uint32_t kZlqMaxLicensingEntries = 100;
inline constexpr std::uint32_t kZlqHandleNone = 0xFFFFFFFFu;  // first word of a handle naming no object

inline void zlq_set_handle_none(tOCTVC1_HANDLE& h) { h.aulHandle[0] = kZlqHandleNone; }
inline bool zlq_handle_is_none(const tOCTVC1_HANDLE& h) { return h.aulHandle[0] == kZlqHandleNone; }

struct tOCTVOCSAMPLES_APP_CTX;

// One side of a session.
typedef struct zlqtc_rtp_profile {
  tOCTVC1_HANDLE hVocTerm;     // none until opened
  tOCTVC1_HANDLE hRtpSession;  // none until opened
  std::uint32_t ulRtpMemberId;
  std::uint32_t RTPMemberUdp;  // module UDP port (RTCP on the next)
  std::uint32_t Profile;       // voice-profile index
  std::uint32_t host_ip;
  std::uint32_t host_port;
  std::uint32_t codec_id;
  std::uint32_t ms;
  std::uint32_t sample_rate;
  std::uint32_t vocallo_code;  // packet-encoding type
  std::uint32_t iana_code;     // RTP payload type
  char name[100];              // "A-CodecID-%s Iana=%i"
} zlqtc_rtp_profile_t;

// Slot states.
inline constexpr std::uint32_t kZlqSlotFree = 0;
inline constexpr std::uint32_t kZlqSlotHeld = 1;
inline constexpr std::uint32_t kZlqSlotShared = 2;
inline constexpr std::uint32_t kZlqSlotSharedFreedOnce = 3;

struct tOCTVOCSAMPLES_APP_CTX_RTP_SESSION {
  std::atomic<std::uint32_t> init{0};  // slot state; written under the module lock
  std::uint16_t idx{};                 // 1..480
  std::uint64_t tag{};
  tOCTVOCSAMPLES_APP_CTX* ctx{};
  zlqtc_rtp_profile_t rtp_a{};
  zlqtc_rtp_profile_t rtp_b{};
  void* rtp_fd_a{};
  void* rtp_fd_b{};
  zlqtc_codec_request_t cfg{};
};

struct tOCTVOCSAMPLES_APP_CTX {
  tOCTVOCSAMPLES_APP_CTX* next{};
  tOCTVOCSAMPLES_PKT_API_INFO PktApiInfo{};  // command link: module/module_link.h
  tOCTVC1_HANDLE hVocalloHost{};
  std::atomic<std::uint8_t> host_ready{0};
  tOCTVC1_HANDLE ahEthLinks[2]{};
  tOCTVC1_HANDLE hGateway{};
  // Slot 0 unused; a slot's state (init) is read without the lock too:
  // zlq_slot_unlocked().
  tOCTVOCSAMPLES_APP_CTX_RTP_SESSION rtp_session_idx[kZlqMaxSessions + 1] GUARDED_BY(lock);
  std::uint32_t rtp_session_id_next GUARDED_BY(lock){};  // the slot handed out last
  std::uint16_t idx{};  // module id, from 1
  std::uint32_t base_udp_port{};
  std::uint32_t vocallo_ip_netmask{};
  std::uint32_t vocallo_ip{};
  std::atomic<std::uint32_t> current_sessions{0};
  std::uint8_t udp_port_idx[kZlqUdpPortsPerModule] GUARDED_BY(lock){};  // the port pool
  std::uint32_t current_udp_port GUARDED_BY(lock){};
  std::uint32_t vocallo_eth_port{};
  char MacAddrStr[ZLQTC_MAC_STR_SZ]{};
  std::uint8_t abyProcessorCtrlMacAddr[ZLQTC_MAX_ETH_SZ]{};
  std::uint8_t abyVocalloCtrlMacAddr[ZLQTC_MAX_ETH_SZ]{};
  char szRtpMemberRtcpCnameA[256]{};
  char szHostRtcpCnameA[256]{};
  zlq::Mutex lock;
  tOCTVC1_MAIN_MSG_MODULE_GET_VERSION_RSP ModuleSwVersionRsp{};
  tOCTVC1_MAIN_MSG_OCT1010_INFO_RSP ModuleHwVersionRsp{};
  tOCTVC1_MAIN_MSG_REGISTER_READ_RSP ModuleStatsRegRsp{};
  tOCTVC1_MAIN_MSG_LICENSING_INFO_RSP ModuleLicensingRsp[kZlqMaxLicensingEntries]{};
  std::uint32_t ModuleLicnesingCnt{};
  zlqtc_init_cfg_t* g_cfg{};
  zlqtc_host_nic_vocallo_cfg_t* host_cfg{};
  tOCTVC1_HANDLE hForwarder{};
  std::uint32_t ulForwarderFifoId{};
  std::atomic<std::uint8_t> cpu_limit{0};
  std::atomic<std::uint8_t> max_cpu_threshold{0};
  std::atomic<std::uint8_t> min_cpu_threshold{0};
  std::atomic<std::uint8_t> session_limit{0};
  std::atomic<std::uint8_t> fatal{0};
  std::atomic<std::uint32_t> max_exec_time{0};
  std::atomic<std::uint32_t> current_exec_time{0};
  std::uint32_t group_idx{};
};

// Global state of the library.
// app_ctx_head, the list of contexts (newest module first): zlqtc_module_cmd.h.
extern zlqtc_init_cfg_t g_init;             // the library's copy of the configuration
extern std::atomic<int> app_ctx_available;  // contexts in the list
extern zlq::Mutex g_zlqtc_lock;
extern tOCTVOCSAMPLES_APP_CTX* g_cur_app GUARDED_BY(g_zlqtc_lock);  // round-robin cursor
extern int g_appctx_idx;                    // id of the next admitted module; grows, 65535 wraps to 1
extern int g_init_cnt;                      // 1 while a detection is in force

// Server mode: no application callbacks and no sharing of reverse-direction
// sessions.
inline bool zlq_server_mode() { return g_init.operation_mode == ZLQTC_MODE_SOAP_SERVER; }

// List and context set-up.
// The id for the next admitted module: g_appctx_idx, then counted on; never 0.
std::uint16_t zlq_take_module_id();
int zlq_alloc_and_queue_app_ctx(tOCTVOCSAMPLES_APP_CTX** ctx);
int zlq_free_and_dequeue_app_ctx(tOCTVOCSAMPLES_APP_CTX* ctx);
int zlq_init_app_ctx(tOCTVOCSAMPLES_APP_CTX* ctx, zlqtc_init_cfg_t* cfg,
                     zlqtc_host_nic_vocallo_cfg_t* host_cfg, std::uint16_t app_idx, std::uint32_t group_idx);
int zlqtc_module_exist(const tOCTVOCSAMPLES_APP_CTX* ctx);
int zlqtc_get_app_session_from_id(std::uint32_t module_id, tOCTVOCSAMPLES_APP_CTX** ctx);
tOCTVOCSAMPLES_APP_CTX* zlq_get_next_app_dev(const tOCTVOCSAMPLES_APP_CTX* ctx);

// Lookups of the per-module functions. Both walk the list without a lock (it
// changes only during detection and deactivation).
// The context whose id is module_idx and that is still in the list, or null.
tOCTVOCSAMPLES_APP_CTX* zlq_module_by_id(std::uint16_t module_idx);
// The id of the module at a position of the list, counted from 1 at the head;
// 0 when the position is 0 or beyond the end.
std::uint16_t zlq_module_id_at(std::uint16_t position);

// Slot i of ctx for a thread that does not hold ctx's lock: it reads the
// slot's state (init, atomic) and the rest only once it holds the lock.
inline tOCTVOCSAMPLES_APP_CTX_RTP_SESSION& zlq_slot_unlocked(tOCTVOCSAMPLES_APP_CTX& ctx,
                                                             std::uint32_t i) NO_THREAD_SAFETY_ANALYSIS {
  return ctx.rtp_session_idx[i];
}
inline const tOCTVOCSAMPLES_APP_CTX_RTP_SESSION& zlq_slot_unlocked(
    const tOCTVOCSAMPLES_APP_CTX& ctx, std::uint32_t i) NO_THREAD_SAFETY_ANALYSIS {
  return ctx.rtp_session_idx[i];
}

// Session identity: module id << 16 | slot number.
std::uint32_t zlqtc_set_rtp_session_id(const tOCTVOCSAMPLES_APP_CTX_RTP_SESSION* slot,
                                       std::uint16_t module_id);
int zlqtc_get_rtp_session_from_id(std::uint32_t id, tOCTVOCSAMPLES_APP_CTX_RTP_SESSION** slot);

// Session counting: 0 done, 1 refused.
int zlq_inc_app_ctx(tOCTVOCSAMPLES_APP_CTX* ctx);
int zlq_dec_app_ctx(tOCTVOCSAMPLES_APP_CTX* ctx);

// Records a command's round trip; true when it is a new maximum.
bool zlq_note_exec_time(tOCTVOCSAMPLES_APP_CTX* ctx, std::uint32_t round_trip_ms);

// MAC admission. Texts are compared case-insensitively over at most 18
// characters.
int zlqtc_check_host_mac_list(zlqtc_init_cfg_t* cfg, zlqtc_host_nic_vocallo_cfg_t** host_cfg,
                              const char* mac_text);
int zlqtc_check_vocallo_mac_list(const zlqtc_host_nic_vocallo_cfg_t* host_cfg, const char* mac_text);
