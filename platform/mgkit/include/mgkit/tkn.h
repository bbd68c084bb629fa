/* Tokens of the protocol kit: a presence byte (0 absent, non-zero present)
 * followed by the value. String tokens carry a length; the fixed ones hold
 * their bytes inline, the XL ones point to bytes owned by whoever built the
 * structure (usually a memory list, see cm_mem.h). C and C++. */
#ifndef MGKIT_TKN_H
#define MGKIT_TKN_H

#include <mgkit/gen.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Message buffer of the kit's system services (defined there). */
typedef struct Buffer Buffer;

typedef struct TknPres {
  U8 pres;
} TknPres;
typedef struct TknU8 {
  U8 pres;
  U8 val;
} TknU8;
typedef struct TknU16 {
  U8 pres;
  U16 val;
} TknU16;
typedef struct TknU32 {
  U8 pres;
  U32 val;
} TknU32;
typedef struct TknS32 {
  U8 pres;
  S32 val;
} TknS32;

/* len counts bytes (BMP: 16-bit characters); inline tokens never hold more
 * than their array, whatever len says. */
typedef struct TknStr4 {
  U8 pres;
  U8 len;
  U8 val[4];
} TknStr4;
typedef struct TknStr8 {
  U8 pres;
  U8 len;
  U8 val[8];
} TknStr8;
typedef struct TknStrBMP4 {
  U8 pres;
  U8 len;
  U16 val[4];
} TknStrBMP4;
typedef struct TknStrOSXL {
  U8 pres;
  U16 len;
  U8* val;
} TknStrOSXL;
typedef struct TknStrBSXL {
  U8 pres;
  U16 len;
  U8* val;
} TknStrBSXL;
typedef struct TknStrBMPXL {
  U8 pres;
  U16 len;
  U16* val;
} TknStrBMPXL;
typedef struct TknBuf {
  U8 pres;
  Buffer* val;
} TknBuf;

#define NOTPRSNT 0
#define PRSNT_NODEF 1

#ifdef __cplusplus
}
#endif

#endif /* MGKIT_TKN_H */
