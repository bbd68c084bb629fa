// What the start and stop calls share: whether the kit's services run, and
// the words their reports use.
#pragma once

#include "common/zlq_internal.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Whether zlq_mg_init_gen started the kit's services (and zlq_mg_free_gen
 * has not stopped them). */
bool zlq_services_running(void);
#define ZLQ_SERVICES_DOWN_TEXT \
  "the stack's services are not running: zlq_mg_init_gen was not called, or zlq_mg_free_gen ran already"

/* Display name of a stack entity. */
const char* zlq_decode_entity(Ent ent);
#define DECODE_ENTITY(ent) zlq_decode_entity(ent)

#ifdef __cplusplus
}
#endif
