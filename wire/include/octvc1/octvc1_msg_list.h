/* Every OCTVC1 command and event the system sends or reads, as X-macro lists,
 * so that tables over all of them (default images, byte-order conversion,
 * tests, the module emulator) are generated rather than written out.
 *
 * OCTVC1_CMD_LIST(X) calls X(NAME) for each command; the command structure is
 * tOCTVC1_<NAME>_CMD, its response tOCTVC1_<NAME>_RSP, its id
 * cOCTVC1_<NAME>_CID. OCTVC1_EVT_LIST(X) calls X(NAME) for each event:
 * tOCTVC1_<NAME>_EVT with id cOCTVC1_<NAME>_EID. C and C++. */
#ifndef OCTVC1_MSG_LIST_H
#define OCTVC1_MSG_LIST_H

#include "octvc1/octvc1_cpp.h"
#include "octvc1/octvc1_main.h"
#include "octvc1/octvc1_net.h"
#include "octvc1/octvc1_vspmp_voc.h"

#define OCTVC1_CMD_LIST(X)                  \
  X(MAIN_MSG_MODULE_CLEANUP_API_RESOURCE)   \
  X(MAIN_MSG_OCT1010_RESET)                 \
  X(MAIN_MSG_MODULE_GET_VERSION)            \
  X(MAIN_MSG_OCT1010_INFO)                  \
  X(MAIN_MSG_LICENSING_INFO)                \
  X(MAIN_MSG_REGISTER_READ)                 \
  X(MAIN_MSG_MODULE_STATS_SCHEDULER)        \
  X(MAIN_MSG_PROCESS_MONITOR_CPU_USAGE)     \
  X(MAIN_MSG_MODULE_MODIFY_EVT)             \
  X(MAIN_MSG_LOG_READ_ENTRY)                \
  X(MAIN_MSG_LOG_ERASE)                     \
  X(MAIN_MSG_FILE_OPEN)                     \
  X(MAIN_MSG_FILE_READ)                     \
  X(MAIN_MSG_FILE_WRITE)                    \
  X(MAIN_MSG_FILE_CLOSE)                    \
  X(MAIN_MSG_FILE_DELETE)                   \
  X(VSPMP_VOC_MSG_TERM_OPEN)                \
  X(VSPMP_VOC_MSG_TERM_CLOSE)               \
  X(VSPMP_VOC_MSG_TERM_CONNECT)             \
  X(VSPMP_VOC_MSG_TERM_DISCONNECT)          \
  X(VSPMP_VOC_MSG_MODULE_MODIFY_PROFILE_MC) \
  X(CPP_MSG_FORWARD_OPEN)                   \
  X(CPP_MSG_FORWARD_CLOSE)                  \
  X(NET_MSG_ETH_LINK_OPEN)                  \
  X(NET_MSG_ETH_LINK_CLOSE)                 \
  X(NET_MSG_LINK_ADD_GATEWAY)               \
  X(NET_MSG_LINK_REMOVE_GATEWAY)            \
  X(NET_MSG_LOCAL_HOST_OPEN)                \
  X(NET_MSG_LOCAL_HOST_CLOSE)               \
  X(NET_MSG_RTP_SESSION_OPEN)               \
  X(NET_MSG_RTP_SESSION_CLOSE)              \
  X(NET_MSG_RTP_SESSION_ACTIVATE_MEMBER)    \
  X(NET_MSG_RTP_SESSION_DEACTIVATE_MEMBER)  \
  X(NET_MSG_RTP_SESSION_STATS)              \
  X(NET_MSG_RTP_SESSION_STATS_MEMBER_LOCAL)

#define OCTVC1_EVT_LIST(X) X(MAIN_MSG_PROCESS_CPU_USAGE_REPORT)

#endif /* OCTVC1_MSG_LIST_H */
