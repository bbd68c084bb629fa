// Lock notes the compiler checks: clang's thread-safety analysis
// (-Wthread-safety, on in every clang build of the kit) reads them; other
// compilers see nothing. A field GUARDED_BY(mu) is touched only with mu
// held; a function that REQUIRES(mu) is called with it held; one that
// EXCLUDES(mu) takes it itself.
#pragma once

#if defined(__clang__)
#define MGKIT_THREAD_NOTE(x) __attribute__((x))
#else
#define MGKIT_THREAD_NOTE(x)
#endif

#define CAPABILITY(x) MGKIT_THREAD_NOTE(capability(x))
#define SCOPED_CAPABILITY MGKIT_THREAD_NOTE(scoped_lockable)
#define GUARDED_BY(x) MGKIT_THREAD_NOTE(guarded_by(x))
#define PT_GUARDED_BY(x) MGKIT_THREAD_NOTE(pt_guarded_by(x))
#define REQUIRES(...) MGKIT_THREAD_NOTE(requires_capability(__VA_ARGS__))
#define EXCLUDES(...) MGKIT_THREAD_NOTE(locks_excluded(__VA_ARGS__))
#define ACQUIRE(...) MGKIT_THREAD_NOTE(acquire_capability(__VA_ARGS__))
#define RELEASE(...) MGKIT_THREAD_NOTE(release_capability(__VA_ARGS__))
#define TRY_ACQUIRE(...) MGKIT_THREAD_NOTE(try_acquire_capability(__VA_ARGS__))
#define NO_THREAD_SAFETY_ANALYSIS MGKIT_THREAD_NOTE(no_thread_safety_analysis)
