// The per-module file entries: module dump read, file and memory writes.
#include "files/file_transfer.h"
#include "module/module_lookup.h"
#include "zlqtc/zlqtc_file.h"

namespace {

// Finds a module's context by its index and hands it to the file-transfer calls: fetching the
// module's dump, or writing to the module from a local file or from memory. An unknown index gives
// -1 before any transfer starts; otherwise the transfer's own result is returned.
constexpr const char* kModuleDumpFile = "sys/ssi.bin";

}  // namespace

extern "C" int zlqtc_module_read_sid(uint16_t module_idx, const char* local_file) {
  tOCTVOCSAMPLES_APP_CTX* ctx = zlq_module_by_id(module_idx);
  if (ctx == nullptr) return -1;
  // The dump is kept for later analysis: only its owner may read it.
  const int rc = zlq_read_module_file(ctx, local_file, kModuleDumpFile, false, LocalFileCreation::kOwnerOnly,
                                      kZlqMaxModuleFileBytes);
  // The module's copy is deleted only after a successful read, so a failed read leaves it there to
  // be fetched again; the result of the delete is not passed on.
  if (rc == 0) zlqtc_delete_file_from_vocallo(ctx, kModuleDumpFile);
  return rc;
}

extern "C" int zlqtc_module_write_file(uint16_t module_idx, const char* local_file, const char* remote_file,
                                       int progress) {
  tOCTVOCSAMPLES_APP_CTX* ctx = zlq_module_by_id(module_idx);
  if (ctx == nullptr) return -1;
  return zlqtc_write_file_to_vocallo(ctx, local_file, remote_file, progress);
}

extern "C" int zlqtc_module_write_bin_file(uint16_t module_idx, const char* bin_name, const void* bin_file,
                                           const void* bin_file_end, const char* remote_file, int progress) {
  tOCTVOCSAMPLES_APP_CTX* ctx = zlq_module_by_id(module_idx);
  if (ctx == nullptr) return -1;
  return zlqtc_write_bin_file_to_vocallo(ctx, bin_name, bin_file, bin_file_end, remote_file, progress);
}
