/* Host Ethernet interfaces as the transcoding library sees them: detection
 * (bringing down interfaces up), lookup by name or MAC, default gateway.
 * C and C++.
 *
 * Rules:
 * - zlqtc_detect_eth_dev() fills a process-wide table of records inside the
 *   library; zlqtc_find_ethconf() hands out pointers into that table. The
 *   records live as long as the process and are never freed by the caller.
 *   A later detection refreshes the table in place: a record pointer then
 *   shows what that detection found at the same position.
 * - No lock: detect once, before any lookup, and never on two threads at
 *   once. Sockets are opened on the calling thread, so the calling thread's
 *   network namespace is the one examined.
 * - Functions return 0 (or a count) on success and -1 on failure; messages
 *   go to the library's log hook.
 * - Texts in the records are always NUL-terminated within their size. */
#ifndef ZLQTC_HOST_NIC_H
#define ZLQTC_HOST_NIC_H

#include "zlqtc/zlqtc_api.h"

#include <stdint.h>

#include "zlqtc/zlqtc.h"

#ifdef __cplusplus
extern "C" {
#endif

#define ZLQTC_MAX_SYS_ETH_CFG 32 /* records in the table */
#define ZLQTC_ETH_NAME_SZ 255    /* a name of at most 254 characters and its NUL */

/* One usable host interface. */
typedef struct system_eth_cfg {
  int init;                     /* 1 for a filled record */
  char name[ZLQTC_ETH_NAME_SZ]; /* interface name */
  zlqtc_eth_mac_t mac;          /* hardware address, text and bytes */
  zlqtc_ip_t ip;                /* IPv4 address */
  zlqtc_ip_t mask;              /* netmask */
  uint32_t flags;               /* interface flags as read before any change */
  uint8_t set_if_up;            /* 1 when this library brought the interface up */
  zlqtc_ip_t gateway;           /* the default gateway when it lies in this
                                   interface's subnet, else the interface's own
                                   address */
} system_eth_cfg_t;

/* Detects the host's IPv4 Ethernet interfaces (loopback and point-to-point
 * excluded), brings those that are down up and fills the table. Returns the
 * number of records (0 when no usable interface was found), or -1 when the
 * control socket cannot be opened or the interface list cannot be read.
 * Bringing an interface up needs network-administration privilege. */
ZLQTC_API int zlqtc_detect_eth_dev(void);

/* Looks up the first record whose name equals ethname (case-insensitive) or
 * whose six MAC bytes equal mac; either may be null. *eth_cfg is set to null
 * first. Returns 0 with *eth_cfg pointing into the table, -1 when no record
 * matches. */
ZLQTC_API int zlqtc_find_ethconf(const char* ethname, const uint8_t* mac, system_eth_cfg_t** eth_cfg);

/* Finds the default route of the main routing table and writes its gateway
 * (value and dotted text) into *gateway. Returns 0 when a default route was
 * found, -1 otherwise (*gateway then unchanged). */
ZLQTC_API int zlq_tc_get_gateway_ip(zlqtc_ip_t* gateway);

#ifdef __cplusplus
}
#endif

#endif /* ZLQTC_HOST_NIC_H */
