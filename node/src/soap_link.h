// The one SOAP context of the library and its kept-alive connection to the
// server. Every function runs under the library lock.
//
// Connections are numbered: a session made on one connection dies with it,
// because the server frees a connection's sessions when it closes.
#ifndef ZLQTC_NODE_SOAP_LINK_H
#define ZLQTC_NODE_SOAP_LINK_H

#include <cstdint>

#include "zlqtc/zlqtc.h"

struct soap;

namespace zlqtc_node {

// Sets the context up (keep-alive without limit, no time limits) or
// releases it with its connection. Open on an open link changes nothing;
// false when the context cannot be made (out of memory).
bool link_open();
void link_close();
bool link_is_open();

// Number of the connection that is up now, 0 when none is. A connection the
// server has closed, or that carries unasked bytes, is closed here first;
// *lost (when given) then says which.
uint32_t link_current(const char** lost = nullptr);

// Create exchange: *reply gets the server's answer; its handles survive.
// Returns the SOAP status (0 when a response was read). *lost: why the
// connection ends with the response read, null when it is kept.
int link_create(const zlqtc_codec_request_t& request, zlqtc_codec_reply_t* reply, const char** lost);

enum class FreeRoute { any_connection, this_connection_only };
// Free exchange: *outcome is -1 until the request is sent, then 0, or the
// response's result when it holds one. With this_connection_only the
// exchange never opens a new connection; *refused tells that it would have.
int link_free(const zlqtc_codec_reply_t& reply, FreeRoute route, int* outcome, bool* refused);

// Prints why the last exchange failed on stderr: one line for a reply
// that could not be read or lost its connection (cause, when given, says
// why), else the runtime's description of the failure.
void link_print_fault(const char* cause = nullptr);
// Releases the memory of the last exchange.
void link_end_exchange();

// Replaces how connections are made (tests and the fuzzer; nullptr gives
// back the runtime's TCP connect). Survives link_close/link_open.
using connector_fn = int (*)(struct soap*, const char* endpoint, const char* host, int port);
void link_set_connector(connector_fn fn);

}  // namespace zlqtc_node

#endif
