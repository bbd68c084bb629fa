// The codec map table and its lookups.
#include "codec/codec_map.h"

extern "C" {

// Translates a codec id into the voice profile, RTP payload type and packet-encoding type used for
// it. The lookups and the setter share this one table through FindRow, which scans from the top
// and stops at the row whose init is 0, so that row must stay last. Payload types can be changed
// at run time and are read and written atomically; the other columns are not written here. Several
// codecs share a payload type, such as 96 for the eight AMR rates, so the table cannot be searched
// by payload type for a single codec.
iana_to_profile_t iana_profile_map[] = {
    {1, ZLQTC_CODEC_PCMU, 0, STR_CODEC_PROFILE_ULAW, 4},
    {1, ZLQTC_CODEC_PCMA, 8, STR_CODEC_PROFILE_ALAW, 5},
    {1, ZLQTC_CODEC_L16_1, 10, STR_CODEC_PROFILE_LINEAR, 2},
    {1, ZLQTC_CODEC_L16_2, 118, STR_CODEC_PROFILE_LINEAR_16K, 3},
    {1, ZLQTC_CODEC_G729AB, 18, STR_CODEC_PROFILE_GENERAL, 23},
    {1, ZLQTC_CODEC_G722, 9, STR_CODEC_PROFILE_GENERAL, 20},
    {1, ZLQTC_CODEC_G726_32, 111, STR_CODEC_PROFILE_GENERAL, 12},
    {1, ZLQTC_CODEC_AMR_475, 96, STR_CODEC_PROFILE_GENERAL, 25},
    {1, ZLQTC_CODEC_AMR_515, 96, STR_CODEC_PROFILE_GENERAL, 25},
    {1, ZLQTC_CODEC_AMR_590, 96, STR_CODEC_PROFILE_GENERAL, 25},
    {1, ZLQTC_CODEC_AMR_670, 96, STR_CODEC_PROFILE_GENERAL, 25},
    {1, ZLQTC_CODEC_AMR_740, 96, STR_CODEC_PROFILE_GENERAL, 25},
    {1, ZLQTC_CODEC_AMR_795, 96, STR_CODEC_PROFILE_GENERAL, 25},
    {1, ZLQTC_CODEC_AMR_1020, 96, STR_CODEC_PROFILE_GENERAL, 25},
    {1, ZLQTC_CODEC_AMR_1220, 96, STR_CODEC_PROFILE_GENERAL, 25},
    {1, ZLQTC_CODEC_AMR_WB, 100, STR_CODEC_PROFILE_GENERAL, 31},
    {1, ZLQTC_CODEC_GSM_FR, 3, STR_CODEC_PROFILE_GENERAL, 29},
    {1, ZLQTC_CODEC_GSM_EFR, 102, STR_CODEC_PROFILE_GENERAL, 27},
    {1, ZLQTC_CODEC_ILBC_133, 97, STR_CODEC_PROFILE_GENERAL, 32},
    {1, ZLQTC_CODEC_ILBC_152, 98, STR_CODEC_PROFILE_GENERAL, 32},
    {1, ZLQTC_CODEC_G723_1_53, 4, STR_CODEC_PROFILE_GENERAL, 21},
    {1, ZLQTC_CODEC_G723_1_63, 4, STR_CODEC_PROFILE_GENERAL, 21},
    {1, ZLQTC_CODEC_SIREN7_24, 102, STR_CODEC_PROFILE_GENERAL, 33},
    {1, ZLQTC_CODEC_SIREN7_32, 102, STR_CODEC_PROFILE_GENERAL, 34},
    {0, 0, 0, 0, 0},
};

}  // extern "C"

namespace {

// The first row of the codec in table order, or null at the terminator. A
// codec id of 0 matches the terminator itself, which is no codec: that case
// is logged as unsupported by the caller's name.
iana_to_profile_t* FindRow(uint32_t codec_id, const char* caller) {
  // The terminator normally ends the scan; the size limit is a second bound.
  for (int i = 0; i < MAX_CODEC_ID_SZ; ++i) {
    iana_to_profile_t& row = iana_profile_map[i];
    // This test has to come before the break, because the terminator is the row it looks for. An
    // id of 0 then leaves the loop and is logged as not found as well.
    if (row.codec_id == codec_id && row.init == 0 && caller != nullptr) {
      ZLQTC_ERROR("%s(): Error CodecID %s (%i) not supported !\n", caller, ZLQTC_CODEC_ID_DECODE(codec_id),
                  static_cast<int>(codec_id));
    }
    // Leaving before the id comparison keeps the terminator from being returned as a codec.
    if (row.init == 0) break;
    if (row.codec_id == codec_id) return &row;
  }
  // A null caller makes the lookup silent, which the setter uses.
  if (caller != nullptr) {
    ZLQTC_ERROR("%s(): Error CodecID codec %s (%i) not found !\n", caller, ZLQTC_CODEC_ID_DECODE(codec_id),
                static_cast<int>(codec_id));
  }
  return nullptr;
}

}  // namespace

// Index 0 is a valid answer (the u-law profile of PCMU), so callers must test for a negative value
// and not for zero. G722, for example, gives 4.
int zlq_map_codecid_to_profile_index(const zlqtc_codec_request_leg_t* leg) {
  if (leg == nullptr) return -1;
  const iana_to_profile_t* row = FindRow(leg->codec_id, __func__);
  return row != nullptr ? static_cast<int>(row->profile) : -1;
}

// Either output may be null when the caller does not need it. For ZLQTC_CODEC_L16_1 the table as
// initialised gives payload type 10 and encoding type 2.
int zlq_map_codecid_to_iana(uint32_t codec_id, uint32_t* iana_code, uint32_t* vocallo_code) {
  const iana_to_profile_t* row = FindRow(codec_id, __func__);
  if (row == nullptr) return -1;
  // The setter may change the payload type while a creation reads it.
  if (iana_code != nullptr) *iana_code = __atomic_load_n(&row->iana_code, __ATOMIC_RELAXED);
  if (vocallo_code != nullptr) *vocallo_code = row->vocallo_code;
  return 0;
}

// Changes the one row of this codec: a new type for ZLQTC_CODEC_AMR_475 leaves the other AMR rates
// at theirs. The value is stored as given and seen by later lookups.
extern "C" int zlqtc_set_iana_code_based_on_codec_id(uint32_t codec_id, uint32_t iana) {
  iana_to_profile_t* row = FindRow(codec_id, nullptr);
  if (row == nullptr) return -1;
  // Relaxed order is enough, since the payload type stands alone and no other data is published
  // with it.
  __atomic_store_n(&row->iana_code, iana, __ATOMIC_RELAXED);
  return 0;
}
