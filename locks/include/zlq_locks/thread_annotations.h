// Lock notes the compiler checks: clang's thread-safety analysis
// (-Wthread-safety, on in every clang build of the parts that use them)
// reads them; other compilers see nothing. A field GUARDED_BY(mu) is
// touched only with mu held; a function that REQUIRES(mu) is called with
// it held; one that EXCLUDES(mu) takes it itself, or calls what does.
#pragma once

#if defined(__clang__)
#define ZLQ_THREAD_NOTE(x) __attribute__((x))
#else
#define ZLQ_THREAD_NOTE(x)
#endif

#define CAPABILITY(x) ZLQ_THREAD_NOTE(capability(x))
#define SCOPED_CAPABILITY ZLQ_THREAD_NOTE(scoped_lockable)
#define GUARDED_BY(x) ZLQ_THREAD_NOTE(guarded_by(x))
#define PT_GUARDED_BY(x) ZLQ_THREAD_NOTE(pt_guarded_by(x))
#define REQUIRES(...) ZLQ_THREAD_NOTE(requires_capability(__VA_ARGS__))
#define EXCLUDES(...) ZLQ_THREAD_NOTE(locks_excluded(__VA_ARGS__))
#define ACQUIRE(...) ZLQ_THREAD_NOTE(acquire_capability(__VA_ARGS__))
#define RELEASE(...) ZLQ_THREAD_NOTE(release_capability(__VA_ARGS__))
#define TRY_ACQUIRE(...) ZLQ_THREAD_NOTE(try_acquire_capability(__VA_ARGS__))
#define ASSERT_CAPABILITY(x) ZLQ_THREAD_NOTE(assert_capability(x))
#define NO_THREAD_SAFETY_ANALYSIS ZLQ_THREAD_NOTE(no_thread_safety_analysis)
