/* Basic scalar types, results and well-known constants of the protocol kit
 * stand-in. Every other kit header includes this one. C and C++. */
#ifndef MGKIT_GEN_H
#define MGKIT_GEN_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef uint8_t U8;
typedef int8_t S8;
typedef uint16_t U16;
typedef int16_t S16;
typedef uint32_t U32;
typedef int32_t S32;
typedef uint64_t U64;
typedef int64_t S64;
typedef U8 Bool;
typedef char Txt;
typedef U8 Data;
typedef size_t Size;
typedef S32 MsgLen;

typedef U8 Ent;       /* entity: which layer */
typedef U8 Inst;      /* instance of a layer */
typedef U16 ProcId;   /* processor id */
typedef U8 Region;    /* memory region */
typedef U8 Pool;      /* memory pool */
typedef U8 Prior;     /* message priority */
typedef U8 Route;     /* route */
typedef U8 Event;     /* event code of a message */
typedef U8 Selector;  /* coupling: 0 = packed through a task queue, else direct call */
typedef S16 SpId;     /* service provider SAP id */
typedef S16 SuId;     /* service user SAP id */
typedef S16 Reason;
typedef U8 Action;
typedef U32 Elmnt;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef NULLP
#define NULLP ((void*)0)
#endif

#define ROK 0
#define RFAILED 1

#define ENTHI 0x75 /* TCP/UDP convergence layer */
#define ENTMG 0x7e /* H.248 layer */

#ifdef __cplusplus
}
#endif

#endif /* MGKIT_GEN_H */
