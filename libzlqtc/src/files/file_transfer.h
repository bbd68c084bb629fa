// File transfers between the host and one module, over the module's FILE
// commands, 400 data bytes per command. Each returns 0 or -1 (logged); no
// module file stays open after a failure. They take no lock.
#pragma once

#include <cstdint>

#include "module/app_ctx.h"
#include "zlqtc/zlqtc_module_cmd.h"

// How the local file of a read is made.
enum class LocalFileCreation {
  kOrdinary,   // created or truncated like any output file
  kOwnerOnly,  // mode 0600, never through a symbolic link, an existing file
               // only when it is a plain file of this user with one link
};

// A module file larger than this is not read to its end: the read fails.
inline constexpr std::uint64_t kZlqMaxModuleFileBytes = 64ull * 1024 * 1024;

// The read behind zlqtc_read_file_from_vocallo.
int zlq_read_module_file(tOCTVOCSAMPLES_APP_CTX* ctx, const char* localfile, const char* remotefile,
                         bool progress, LocalFileCreation creation, std::uint64_t max_bytes);
