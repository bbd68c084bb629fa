/* Building blocks shared by the OCTVC1 message bodies of every group: one-word
 * object handles, cursors for walks and statistics reads, event masks.
 * Every field of every message body is a 32-bit word, a 16-bit word or a byte
 * array; the conversion to and from network order relies on that
 * (octvc1_msg_def.h). C and C++. */
#ifndef OCTVC1_MSG_COMMON_H
#define OCTVC1_MSG_COMMON_H

#include "octvc1/octvc1_msg_hdr.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One-word handle of a module object (process, file). */
typedef tOCT_UINT32 tOCTVC1_HANDLE_OBJECT;

/* A handle that names no object: first word all ones (the library tests only
 * that word), the others 0. */
#define cOCTVC1_HANDLE_INVALID 0xFFFFFFFFu
#define cOCTVC1_HANDLE_OBJECT_INVALID 0xFFFFFFFFu

/* The CPU process of a module's voice engine; commands about "the" process
 * name it by this object number. */
#define cOCTVC1_MAIN_PROCESS_VSPMGR 1u

/* Get modes of a cursor. A walk starts with FIRST; a response carrying DONE
 * ends it. */
#define cOCTVC1_OBJECT_CURSOR_ENUM_DONE 0u
#define cOCTVC1_OBJECT_CURSOR_ENUM_SPECIFIC 1u
#define cOCTVC1_OBJECT_CURSOR_ENUM_FIRST 2u
#define cOCTVC1_OBJECT_CURSOR_ENUM_NEXT 3u

/* Names an object for a read. */
typedef struct {
  tOCTVC1_HANDLE hObject;
  tOCT_UINT32 ulGetMode;
} tOCTVC1_CURSOR_HANDLE_GET;

/* Names a sub-object (for example an RTP member) of an object for a read. */
typedef struct {
  tOCTVC1_HANDLE hObject;
  tOCT_UINT32 ulGetMode;
  tOCT_UINT32 ulSubObjectId;
} tOCTVC1_CURSOR_HANDLE_OBJECT_GET;

#ifdef __cplusplus
}
#endif

#endif /* OCTVC1_MSG_COMMON_H */
