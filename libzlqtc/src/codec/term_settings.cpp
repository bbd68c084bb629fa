// Per-codec settings of a voice termination: vocoder type, encoder rate and
// the packet times the module accepts for the codec.
#include "codec/term_settings.h"

#include <array>
#include <cstdint>
#include <optional>

namespace {

// Fills the codec-dependent fields of a termination-open command from a constant table with one
// row per codec. The side's codec id selects the row, the row's list decides whether the packet
// time is acceptable, and only then are the vocoder fields written. Profile and packet size are
// set before the lookup, so a refused command is left partly filled. Nothing here is modified at
// run time, and the caller supplies the command image, whose other values stay in force.
struct TermCodecRow {
  std::uint32_t codec_id;
  std::uint32_t vocoder_type;
  std::optional<std::uint32_t> encoder_rate;  // none: the image's rate
  std::array<std::uint32_t, 3> packet_times;  // 0 ends the list; empty list: any
  const char* debug_line;
  const char* rate_name;  // in the packet-time refusal; null when any time is fine
};

// A first element of 0 means an empty list, which PacketTimeAllowed takes as no restriction.
constexpr std::array<std::uint32_t, 3> kAny{};

// Rules for a new row: the codec id appears once, since the first match wins; the vocoder type
// stays below 32, since it becomes a bit position in one word; and a row with packet times needs a
// rate name, since the refusal prints it with %s. Codecs that differ only in rate share a vocoder
// type, as the eight AMR rows share 9 with encoder rates 0 to 7.
constexpr TermCodecRow kRows[] = {
    {ZLQTC_CODEC_PCMU, 0, {}, kAny, "zlq_term_open_cmd_cfg(): PCMU/PCMA/L16\n", nullptr},
    {ZLQTC_CODEC_PCMA, 0, {}, kAny, "zlq_term_open_cmd_cfg(): PCMU/PCMA/L16\n", nullptr},
    {ZLQTC_CODEC_L16_1, 0, {}, kAny, "zlq_term_open_cmd_cfg(): PCMU/PCMA/L16\n", nullptr},
    {ZLQTC_CODEC_L16_2, 0, {}, kAny, "zlq_term_open_cmd_cfg(): PCMU/PCMA/L16\n", nullptr},
    {ZLQTC_CODEC_G729AB, 6, {}, kAny, "zlq_term_open_cmd_cfg(): G729AB\n", nullptr},
    {ZLQTC_CODEC_G722, 2, {}, kAny, "zlq_term_open_cmd_cfg(): G722\n", nullptr},
    {ZLQTC_CODEC_GSM_FR, 5, {}, kAny, "zlq_term_open_cmd_cfg(): STR_CODEC_PROFILE_GSM_FR\n", nullptr},
    {ZLQTC_CODEC_GSM_EFR, 11, {}, kAny, "zlq_term_open_cmd_cfg(): STR_CODEC_PROFILE_GSM_EFR\n", nullptr},
    {ZLQTC_CODEC_AMR_475,
     9,
     0,
     {20, 40},
     "zlq_term_open_cmd_cfg(): STR_CODEC_PROFILE_AMR_475\n",
     "AMR 4.75Kbps"},
    {ZLQTC_CODEC_AMR_515,
     9,
     1,
     {20, 40},
     "zlq_term_open_cmd_cfg(): STR_CODEC_PROFILE_AMR_515\n",
     "AMR 5.15Kbps"},
    {ZLQTC_CODEC_AMR_590,
     9,
     2,
     {20, 40},
     "zlq_term_open_cmd_cfg(): STR_CODEC_PROFILE_AMR_590\n",
     "AMR 5.90Kbps"},
    {ZLQTC_CODEC_AMR_670,
     9,
     3,
     {20, 40},
     "zlq_term_open_cmd_cfg(): STR_CODEC_PROFILE_AMR_670\n",
     "AMR 6.70Kbps"},
    {ZLQTC_CODEC_AMR_740,
     9,
     4,
     {20, 40},
     "zlq_term_open_cmd_cfg(): STR_CODEC_PROFILE_AMR_740\n",
     "AMR 7.40Kbps"},
    {ZLQTC_CODEC_AMR_795,
     9,
     5,
     {20, 40},
     "zlq_term_open_cmd_cfg(): STR_CODEC_PROFILE_AMR_795\n",
     "AMR 7.95Kbps"},
    {ZLQTC_CODEC_AMR_1020,
     9,
     6,
     {20, 40},
     "zlq_term_open_cmd_cfg(): STR_CODEC_PROFILE_AMR_1020\n",
     "AMR 10.20Kbps"},
    {ZLQTC_CODEC_AMR_1220,
     9,
     7,
     {20, 40},
     "zlq_term_open_cmd_cfg(): STR_CODEC_PROFILE_AMR_1220\n",
     "AMR 12.20Kbps"},
    {ZLQTC_CODEC_AMR_WB, 10, {}, kAny, "zlq_term_open_cmd_cfg(): STR_CODEC_PROFILE_AMR WB\n", nullptr},
    {ZLQTC_CODEC_G726_32, 1, 2, kAny, "zlq_term_open_cmd_cfg(): ZLQTC_CODEC_G726 32 kbps\n", nullptr},
    {ZLQTC_CODEC_ILBC_133,
     13,
     0,
     {30, 60},
     "zlq_term_open_cmd_cfg(): STR_CODEC_PROFILE_ILBC 13.3 kbps\n",
     "ILBC 13.3Kbps"},
    {ZLQTC_CODEC_ILBC_152,
     13,
     1,
     {20, 40, 60},
     "zlq_term_open_cmd_cfg(): STR_CODEC_PROFILE_ILBC 15.2 kbps\n",
     "ILBC 15.2 kbps"},
    {ZLQTC_CODEC_G723_1_53,
     3,
     0,
     {30, 60, 90},
     "zlq_term_open_cmd_cfg(): G723_1 5.3 kbps\n",
     "G723_1 5.3 kbps"},
    {ZLQTC_CODEC_G723_1_63,
     3,
     1,
     {30, 60, 90},
     "zlq_term_open_cmd_cfg(): G723_1 6.3 kbit/s\n",
     "G723_1 6.3 kbit/s"},
    {ZLQTC_CODEC_SIREN7_24, 14, 0, {20}, "zlq_term_open_cmd_cfg(): SIREN7 24 kbit/s\n", "SIREN7 24 kbit/s"},
    {ZLQTC_CODEC_SIREN7_32, 14, 1, {20}, "zlq_term_open_cmd_cfg(): SIREN7 32 kbit/s\n", "SIREN7 32 kbit/s"},
};

// The pointer refers to the constant table, so it stays valid for the whole run.
const TermCodecRow* FindRow(std::uint32_t codec_id) {
  for (const TermCodecRow& row : kRows) {
    if (row.codec_id == codec_id) return &row;
  }
  return nullptr;
}

// A list may fill all three places without a closing 0, as 20, 40, 60 does for ILBC 15.2, so the
// loop is bounded by the array and not by a terminator.
bool PacketTimeAllowed(const TermCodecRow& row, std::uint32_t ms) {
  if (row.packet_times[0] == 0) return true;
  for (std::uint32_t allowed : row.packet_times) {
    // The test for 0 keeps the padding from matching. For AMR the list is 20, 40, 0, and without
    // it a packet time of 0 would be accepted; as it is, 0 passes only for codecs that take any
    // time.
    if (allowed != 0 && allowed == ms) return true;
  }
  return false;
}

}  // namespace

// The side's Profile, codec_id and ms must be filled in before this call.
int zlq_term_open_cmd_cfg(tOCTVC1_VSPMP_VOC_MSG_TERM_OPEN_CMD* term_open_cmd,
                          const zlqtc_rtp_profile_t* side) {
  if (term_open_cmd == nullptr || side == nullptr) return -1;
  tOCTVC1_VSPMP_VOC_MSG_TERM_OPEN_CMD& cmd = *term_open_cmd;
  cmd.ulProfileIndex = side->Profile;
  cmd.ulOperState = cOCTVC1_VSPMP_VOC_TERM_OPER_STATE_ENUM_VOICE;
  if (side->ms != 0) {
    // The size is eight units per millisecond whatever the codec: 20 ms gives 160 and 30 ms gives
    // 240.
    cmd.ulTxOutPktSize = side->ms * 8;
  } else {
    // A packet time of 0 leaves the size to the module. This gets through only for codecs without
    // a packet-time list, because the check below refuses 0 for the others.
    cmd.ulTxOutPktSize = cOCTVC1_VSPMP_VOC_TX_OUT_PKT_SIZE_AUTO;
    // The flag is cleared only for the automatic size; with an explicit packet time the image's
    // value stays.
    cmd.ulPktTestModeFlag = 0;
  }
  ZLQTC_DEBUG("Term Open Cmd CodecID=%s\n", ZLQTC_CODEC_ID_DECODE(side->codec_id));

  const TermCodecRow* row = FindRow(side->codec_id);
  if (row == nullptr) {
    ZLQTC_ERROR("%s(): Error invalid CodecID specified CodecID=%s\n", __func__,
                ZLQTC_CODEC_ID_DECODE(side->codec_id));
    return -1;
  }
  ZLQTC_DEBUG("%s", row->debug_line);
  // The rate name is null only in rows that accept any time, and those never reach the message.
  if (!PacketTimeAllowed(*row, side->ms)) {
    ZLQTC_ERROR("invalid ms %d for %s\n", static_cast<int>(side->ms), row->rate_name);
    return -1;
  }
  cmd.ulRxExpectedVocoderType = row->vocoder_type;
  cmd.ulTxVocoderType = row->vocoder_type;
  // The bit is added, so vocoders already allowed in the image remain allowed. Type 9 (AMR) sets
  // 0x200 and type 0 (PCMU) sets 0x1.
  cmd.aulAllowedVocoders[0] |= 1u << row->vocoder_type;
  // Rate 0 is a real setting, used by AMR 4.75 for one, so the absence of a rate is held by the
  // optional and not by a zero. Codecs without one, such as G722, keep the rate already in the
  // command.
  if (row->encoder_rate) cmd.ulTxEncdrRate = *row->encoder_rate;
  return 0;
}
