/* Scalar and address types shared by every OCTVC1 header. C and C++. */
#ifndef OCTVC1_OCT_TYPES_H
#define OCTVC1_OCT_TYPES_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef uint8_t tOCT_UINT8;
typedef uint16_t tOCT_UINT16;
typedef uint32_t tOCT_UINT32;
typedef uint64_t tOCT_UINT64;
typedef int8_t tOCT_INT8;
typedef int16_t tOCT_INT16;
typedef int32_t tOCT_INT32;
typedef uint32_t tOCT_BOOL32;
typedef char tOCT_INT8_CHAR;
typedef void* tPOCT_VOID;

/* An OCTVC1 object handle: three 32-bit words. */
typedef struct {
  tOCT_UINT32 aulHandle[3];
} tOCTVC1_HANDLE;

/* A MAC address as the transport takes it: two reserved bytes, then the six
 * address bytes in transmission order. */
typedef struct {
  tOCT_UINT8 abyReserved[2];
  tOCT_UINT8 abyMacAddress[6];
} tOCTDEV_MAC_ADDRESS;

#define cOCTDEV_IP_VERSION_ENUM_4 0
#define cOCTDEV_IP_VERSION_ENUM_6 1

/* IPv4 uses word 0 (first octet in bits 31..24); IPv6 uses all four words,
 * word 3 holding the first 32 bits of the address. */
typedef struct {
  tOCT_UINT32 ulIpVersion;
  tOCT_UINT32 aulIpAddress[4];
} tOCTDEV_IP_ADDRESS;

typedef struct {
  tOCTDEV_IP_ADDRESS IpAddress;
  tOCT_UINT32 ulUdpPort;
} tOCTDEV_UDP_ADDRESS;

#ifdef __cplusplus
}
#endif

#endif /* OCTVC1_OCT_TYPES_H */
