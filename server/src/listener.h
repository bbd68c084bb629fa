// The SOAP listener: bind, module bring-up, then one worker per accepted
// connection. It never returns: it ends the process.
#pragma once

struct soap;

namespace zlqsrv {

// A heap context set up as the service's: keep-alive both ways without a
// limit on requests, address reuse on bind, no SIGPIPE on send, no reading
// or writing but on its socket. Null when out of memory; soap_free releases it.
struct soap* NewServiceContext();

void* zlqtc_soap_server(void* argument);

}  // namespace zlqsrv
