// The fixed table of sessions obtained from the server: taking a free slot,
// finding a slot to share with a mirror request, finding a session's slot,
// and letting one user go. Callers hold the library lock.
#include "session_table.h"

#include <cstring>

#include "soap_link.h"

extern "C" {
zlqtc_rtp_session_t zlqtc_rtp_session_table[MAX_ZLQTC_SESSIONS + 1];
int32_t zlqtc_rtp_session_table_idx = 0;
}

namespace zlqtc_node {
namespace {
// Parallel to the table, so that the exported slot keeps its layout.
uint32_t g_slot_connection[MAX_ZLQTC_SESSIONS + 1];

uint32_t slot_position(const zlqtc_rtp_session_t* slot) {
  return static_cast<uint32_t>(slot - zlqtc_rtp_session_table);
}

bool mirrors(const zlqtc_codec_request_t& stored, const zlqtc_codec_request_t& asked) {
  return stored.b.codec_id == asked.a.codec_id && stored.a.codec_id == asked.b.codec_id &&
         stored.b.ms == asked.a.ms && stored.a.ms == asked.b.ms;
}

bool same_handles(const zlqtc_codec_reply_t& stored, const zlqtc_codec_reply_t& given) {
  return (stored.tx_fd == given.tx_fd && stored.rx_fd == given.rx_fd) ||
         (stored.tx_fd == given.rx_fd && stored.rx_fd == given.tx_fd);
}
}  // namespace

void slot_bind_connection(const zlqtc_rtp_session_t* slot, uint32_t connection) {
  g_slot_connection[slot_position(slot)] = connection;
}

bool slot_alive(const zlqtc_rtp_session_t* slot) {
  const uint32_t connection = g_slot_connection[slot_position(slot)];
  return connection != 0 && connection == link_current();
}

}  // namespace zlqtc_node

using zlqtc_node::g_slot_connection;

extern "C" {

int zlqtc_get_free_rtp_session(zlqtc_rtp_session_t** rtp_session) {
  ZLQTC_DEBUG("%s\n", __func__);
  for (int attempt = 0; attempt <= MAX_ZLQTC_SESSIONS; ++attempt) {
    if (++zlqtc_rtp_session_table_idx > MAX_ZLQTC_SESSIONS) zlqtc_rtp_session_table_idx = 1;
    zlqtc_rtp_session_t* slot = &zlqtc_rtp_session_table[zlqtc_rtp_session_table_idx];
    if (slot->init != 0) continue;
    // Nothing of an earlier session may be released or destroyed again.
    std::memset(slot, 0, sizeof *slot);
    g_slot_connection[zlqtc_rtp_session_table_idx] = 0;
    slot->init = 1;
    slot->index = static_cast<uint32_t>(zlqtc_rtp_session_table_idx);
    *rtp_session = slot;
    return 0;
  }
  return -1;
}

int zlqtc_get_existing_rtp_session(zlqtc_codec_request_t* codec_req, zlqtc_rtp_session_t** rtp_session) {
  ZLQTC_DEBUG("%s\n", __func__);
  const uint32_t connection = zlqtc_node::link_current();
  if (connection == 0) return -1;  // every held session died with its connection
  for (uint32_t i = 0; i <= MAX_ZLQTC_SESSIONS; ++i) {
    zlqtc_rtp_session_t* slot = &zlqtc_rtp_session_table[i];
    if (slot->init != 1 || g_slot_connection[i] != connection ||
        !zlqtc_node::mirrors(slot->codec_req, *codec_req))
      continue;
    ZLQTC_DEBUG("GOT EXISING SESSION !\n");
    slot->init = 2;
    *rtp_session = slot;
    return 0;
  }
  return -1;
}

int zlqtc_find_rtp_session(zlqtc_codec_reply_t* codec_reply, zlqtc_rtp_session_t** rtp_session) {
  ZLQTC_DEBUG("%s\n", __func__);
  // After a reconnect the server may hand out an identity again. The
  // caller's handles tell which slot is meant; where they do not (equal,
  // or null in both), the slot whose connection is alive; then the lower
  // index.
  zlqtc_rtp_session_t* found = nullptr;
  int found_rank = -1;
  for (uint32_t i = 0; i <= MAX_ZLQTC_SESSIONS; ++i) {
    zlqtc_rtp_session_t* slot = &zlqtc_rtp_session_table[i];
    if (slot->init == 0 || slot->server_rtp_index != codec_reply->codec_rtp_session_idx) continue;
    const int rank = (zlqtc_node::same_handles(slot->codec_reply, *codec_reply) ? 2 : 0) +
                     (zlqtc_node::slot_alive(slot) ? 1 : 0);
    if (rank > found_rank) {
      found = slot;
      found_rank = rank;
    }
  }
  if (found == nullptr) return -1;
  ZLQTC_DEBUG("%s: Found rtp session 0x%08X init=%i\n", __func__, found->server_rtp_index, (int)found->init);
  *rtp_session = found;
  return 0;
}

int zlqtc_release_rtp_session(zlqtc_rtp_session_t* session) {
  ZLQTC_DEBUG("%s\n", __func__);
  switch (session->init) {
    case 2:
      session->init = 3;
      return 0;
    case 1:
    case 0:
      session->init = 0;
      return 0;
    case 3:
      ZLQTC_DEBUG("Done with rtp session 0x%08X\n", session->server_rtp_index);
      session->init = 0;
      return 0;
    default:
      ZLQTC_ERROR("%s: Error invalid session init value %i\n", __func__, (int)session->init);
      return -1;
  }
}

}  // extern "C"
