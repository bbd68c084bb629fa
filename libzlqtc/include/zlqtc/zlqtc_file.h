/* Files on a module: the module dump copied to the host, and host files or
 * memory ranges copied into a module file. C and C++.
 *
 * Rules:
 * - A module is named by its id (counted from 1 in detection order).
 * - Results are int: 0 on success, -1 on failure (unknown id included);
 *   messages go to the library's log hook. With progress non-zero a spinner
 *   is printed on standard output.
 * - Paths and ranges stay the caller's; nothing is allocated for the caller.
 * - No lock is taken: transfers are meant for bring-up and maintenance. */
#ifndef ZLQTC_FILE_H
#define ZLQTC_FILE_H

#include "zlqtc/zlqtc_api.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Copies the module's dump "sys/ssi.bin" into local_file and, when that
 * succeeded, deletes the dump on the module. local_file is created readable
 * by its owner only, and never through a symbolic link; an existing file is
 * reused only when it is a plain file of this user with no other link. */
ZLQTC_API int zlqtc_module_read_sid(uint16_t module_idx, const char* local_file);

/* Copies local_file into the module file remote_file (at most 126
 * characters of its name are used). */
ZLQTC_API int zlqtc_module_write_file(uint16_t module_idx, const char* local_file, const char* remote_file,
                                      int progress);

/* Copies the bytes from bin_file up to, not including, bin_file_end into
 * the module file remote_file; an empty range makes an empty file. bin_name
 * only names the range in messages. */
ZLQTC_API int zlqtc_module_write_bin_file(uint16_t module_idx, const char* bin_name, const void* bin_file,
                                          const void* bin_file_end, const char* remote_file, int progress);

#ifdef __cplusplus
}
#endif

#endif /* ZLQTC_FILE_H */
