// Session identity: the name of a slot outside the library, module id in the
// top 16 bits and slot number in the low 16 bits.
#include "context/app_ctx.h"

// Packs a module id and a slot number into one 32-bit session id, and resolves such an id back to
// a live slot. Module 3 and slot 17 give 0x00030011, which splits again into 3 and 17. A null slot
// packs as slot number 0, which the lookup refuses.
std::uint32_t zlqtc_set_rtp_session_id(const tOCTVOCSAMPLES_APP_CTX_RTP_SESSION* slot,
                                       std::uint16_t module_id) {
  const std::uint32_t rtp_id = slot != nullptr ? slot->idx : 0;
  const std::uint32_t id = (static_cast<std::uint32_t>(module_id) << 16) | rtp_id;
  ZLQTC_DEBUG("%s(): rtp_id=%i app_id=%i id=0x%08X!\n", __func__, static_cast<int>(rtp_id),
              static_cast<int>(module_id), id);
  return id;
}

int zlqtc_get_rtp_session_from_id(std::uint32_t id, tOCTVOCSAMPLES_APP_CTX_RTP_SESSION** slot) {
  if (slot == nullptr) return -1;
  *slot = nullptr;
  const std::uint32_t app_id = id >> 16;
  const std::uint32_t rtp_id = id & 0xFFFFu;
  // Slot numbers run from 1 to kZlqMaxSessions, but 16 bits can hold more, so the range is checked
  // before the number is used to reach a slot.
  if (app_id == 0 || rtp_id == 0 || rtp_id > kZlqMaxSessions) {
    ZLQTC_ERROR("%s: Error: Invalid app_id=%i rtp_id=%i session_id=0x%08X\n", __func__,
                static_cast<int>(app_id), static_cast<int>(rtp_id), id);
    return -1;
  }
  tOCTVOCSAMPLES_APP_CTX* ctx = nullptr;
  if (zlqtc_get_app_session_from_id(app_id, &ctx) != 0) return -1;
  tOCTVOCSAMPLES_APP_CTX_RTP_SESSION& found = zlq_slot_unlocked(*ctx, rtp_id);
  if (found.init.load() == kZlqSlotFree) return -1;
  *slot = &found;
  return 0;
}
