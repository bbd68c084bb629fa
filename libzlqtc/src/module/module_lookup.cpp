// Module lookups of the per-module functions.
#include "module/module_lookup.h"

// An id is resolved in two steps, the second confirming that the context still exists, while a
// position is counted along the linked list.
tOCTVOCSAMPLES_APP_CTX* zlq_module_by_id(std::uint16_t module_idx) {
  tOCTVOCSAMPLES_APP_CTX* ctx = nullptr;
  if (zlqtc_get_app_session_from_id(module_idx, &ctx) != 0 || zlqtc_module_exist(ctx) != 0) return nullptr;
  return ctx;
}

std::uint16_t zlq_module_id_at(std::uint16_t position) {
  if (position == 0) return 0;
  std::uint16_t at = 1;
  for (const tOCTVOCSAMPLES_APP_CTX* it = app_ctx_head; it != nullptr; it = it->next, ++at) {
    if (at == position) return it->idx;
  }
  return 0;
}
