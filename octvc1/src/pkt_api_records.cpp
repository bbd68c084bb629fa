// Handle checks and the packed form of MAC addresses.
#include "pkt_api_records.h"

namespace octvc1 {

// Packs a MAC with its first byte highest, so bytes 1 to 6 become 0x010203040506, and checks
// handles by their magic words.
uint64_t MacKey(const uint8_t mac[6]) {
  uint64_t key = 0;
  for (int i = 0; i < 6; ++i) key = (key << 8) | mac[i];
  return key;
}

void MacFromKey(uint64_t key, uint8_t mac[6]) {
  for (int i = 5; i >= 0; --i) {
    mac[i] = static_cast<uint8_t>(key);
    key >>= 8;
  }
}

bool IsInst(const tPKTAPI_INST_INF* inst) { return inst != nullptr && inst->ulMagic.load() == kInstMagic; }

bool IsCnct(const tPKTAPI_CNCT_INF* cnct) {
  return cnct != nullptr && cnct->ulMagic == kCnctMagic && IsInst(cnct->pInst);
}

// The session's own magic is tested before pCnct is followed; IsCnct then climbs to the instance
// in the same way.
bool IsSess(const tPKTAPI_SESS_INF* sess) {
  return sess != nullptr && sess->ulMagic == kSessMagic && IsCnct(sess->pCnct);
}

}  // namespace octvc1
