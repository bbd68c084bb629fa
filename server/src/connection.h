// One client connection as its worker serves it: the owner tag stamped on
// every session it creates, the identities of the sessions it holds, and
// the hooks that answer each of its requests and close it. Only the
// worker's thread touches it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_set>

#include "lingering_close.h"
#include "request_answers.h"

struct soap;

namespace zlqsrv {

// The most bytes one request may bring, its HTTP header included: many
// times the largest legal request, so that a client cannot make its worker
// read or allocate without limit.
constexpr std::size_t kMaxRequestBytes = 64 * 1024;

struct Connection {
  std::uint64_t tag = 0;                            // the worker thread's identity
  std::unordered_multiset<std::uint32_t> sessions;  // created here, not yet freed
  AnswerTracking answers;
  LingeringClose lingering;
};

// The connection a context serves (its user pointer), or null.
Connection* ConnectionOf(struct soap* soap);

// Serves requests on the context until its connection ends (a request over
// kMaxRequestBytes ends it too, logged), then releases and frees the context
// and frees every session the connection still holds.
// The context must be a heap copy whose user pointer is connection.
void ServeConnection(struct soap* soap, Connection& connection);

// Frees every session the connection still holds: once the server has
// decided to end it, before its client can see the end.
void EndSessions(Connection& connection);

// The worker thread's function: a fresh Connection tagged with this thread's
// identity around ServeConnection.
void* process_request(void* context);

}  // namespace zlqsrv
