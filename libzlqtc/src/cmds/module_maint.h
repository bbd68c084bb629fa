// Maintenance commands of a module: one function per OCTVC1 command, plus a
// register check that sends nothing. Each takes the module context, sends
// its command(s) once through zlq_execute and, on failure, logs its message
// at ERROR with "rc = 0x%08x (%s)" and returns -1 (unless stated). They take
// no lock: callers on the session road hold the module lock, bring-up does
// not. Responses kept in the context hold the last successful read. Texts
// that came from a module are printed only within their field size.
#pragma once

#include "context/app_ctx.h"
#include "zlqtc/zlqtc_module_cmd.h"

// The family itself is the public interface (zlqtc/zlqtc_module_cmd.h).

// Takes the completions of earlier resets that are due, without waiting,
// so that their packets are free again.
void zlq_collect_reset_completions(tOCTVOCSAMPLES_APP_CTX* ctx);
