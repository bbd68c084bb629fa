// The client's two calls to the server, with the server's answer read by
// the service's reading rules rather than gSOAP 2.8's more lenient ones.
// Any answer that is not read cleanly to its end closes the connection:
// where the next message would begin is unknown, and the server then frees
// whatever the exchange may have made.
#ifndef ZLQTC_NODE_SOAP_REPLY_H
#define ZLQTC_NODE_SOAP_REPLY_H

#include "zlq_soap/soap_records.h"

namespace zlqtc_node {

// Why a connection ends that the server closes with its response.
extern const char kClosedWithReply[];

// Each returns the SOAP status: 0 when the response was read.
// *ended: why the connection ends with a response read whole (and the
// sessions made on it with it), null when it is kept.
int call_create(struct soap* soap, const char* url, ns1__zlqtc_codec_request* request,
                ns1__zlqtc_codec_reply* reply, const char** ended);
// *outcome: -1 until the request is sent, then 0, or the response's result
// when it holds one.
int call_free(struct soap* soap, const char* url, ns1__zlqtc_codec_reply* reply, int* outcome);

}  // namespace zlqtc_node

#endif
