// Finding a module by the id that the per-module functions take, and by its
// position in the module list. Both walk the list without a lock (it changes
// only during detection and deactivation).
#pragma once

#include <cstdint>

#include "module/app_ctx.h"

// The context whose id is module_idx and that is still in the list, or null.
tOCTVOCSAMPLES_APP_CTX* zlq_module_by_id(std::uint16_t module_idx);

// The id of the module at a position of the list, counted from 1 at the head;
// 0 when the position is 0 or beyond the end.
std::uint16_t zlq_module_id_at(std::uint16_t position);
