// The mark of a thread that runs one of the application's callbacks.
#include "common/app_calls.h"

namespace zlq {

namespace {
thread_local int depth = 0;
}

InAppCall::InAppCall() { ++depth; }
InAppCall::~InAppCall() { --depth; }

bool inAppCall() { return depth > 0; }

}  // namespace zlq
