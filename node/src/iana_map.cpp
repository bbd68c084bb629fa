// The codec to payload-type rows of this library. Sessions take their
// payload types from the server's replies; the rows are only for the setter.
#include "zlqtc/zlqtc_node.h"

extern "C" {

iana_to_profile_t iana_profile_map[] = {
    {1, ZLQTC_CODEC_PCMU, 0},
    {1, ZLQTC_CODEC_PCMA, 8},
    {1, ZLQTC_CODEC_L16_1, 10},
    {1, ZLQTC_CODEC_L16_2, 10},
    {1, ZLQTC_CODEC_G729AB, 19},
    {1, ZLQTC_CODEC_G722, 9},
    {1, ZLQTC_CODEC_G726_32, 111},
    {1, ZLQTC_CODEC_AMR_475, 96},
    {1, ZLQTC_CODEC_GSM_FR, 3},
    {1, ZLQTC_CODEC_GSM_EFR, 102},
    {1, ZLQTC_CODEC_ILBC_133, 97},
    {1, ZLQTC_CODEC_ILBC_152, 98},
    {0, 0, 0},
};

int zlqtc_set_iana_code_based_on_codec_id(uint32_t codec_id, uint32_t iana) {
  for (int i = 0; i < MAX_CODEC_ID_SZ && iana_profile_map[i].init != 0; ++i) {
    if (iana_profile_map[i].codec_id == codec_id) {
      iana_profile_map[i].iana_code = iana;
      return 0;
    }
  }
  return -1;
}

}  // extern "C"
