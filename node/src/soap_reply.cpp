// Reading the server's answers. gSOAP 2.8 departs from the service's rules
// in ways that could turn a bad answer into a success: no member matches a
// prefixed element (so it is skipped and the member reads as 0), elements
// after the response element are skipped, its generated readers do not
// check xsi:type on a structure, and its call stubs take a body without
// the response element for a success.
#include "soap_reply.h"

#include <cstring>

#include "zlq_soap/message_framing.h"

namespace zlqtc_node {
namespace {

int fail_and_close(struct soap* soap) {
  if (soap->error == SOAP_OK) soap->error = SOAP_SYNTAX_ERROR;
  const int rc = soap->error;
  soap_force_closesock(soap);
  return rc;
}

int begin_response(struct soap* soap) {
  return soap_begin_recv(soap) || soap_envelope_begin_in(soap) || soap_recv_header(soap) ||
         soap_body_begin_in(soap);
}

// The next element must be `tag` in the service's namespace, with no
// xsi:type but its own; else the body is read as a fault.
bool response_element_next(struct soap* soap, const char* tag) {
  if (soap_peek_element(soap) || soap_match_tag(soap, soap->tag, tag)) return false;
  return soap->type[0] == '\0' || soap_match_tag(soap, soap->type, tag) == 0;
}

int fail_without_response(struct soap* soap) {
  if (soap_recv_fault(soap, 1) == SOAP_OK) soap->error = SOAP_NO_TAG;
  return fail_and_close(soap);
}

bool in_envelope_namespace(struct soap* soap, const char* tag) {
  const char* ns = soap_current_namespace_tag(soap, tag);
  if (ns == nullptr) return false;
  for (const struct Namespace* n = soap->namespaces; n != nullptr && n->id != nullptr; ++n) {
    if (std::strcmp(n->id, "SOAP-ENV") != 0) continue;
    return std::strcmp(ns, n->ns) == 0 || (n->in != nullptr && soap_tag_cmp(ns, n->in) == 0);
  }
  return false;
}

// Called for each child that no member takes. The runtime, matching by
// local name, no longer sees the namespace of an unprefixed child, and
// leaves the must-understand check to this hook once one is set.
int skip_unknown_child(struct soap* soap, const char* tag) {
  if (soap->mustUnderstand && !soap->other) return SOAP_MUSTUNDERSTAND;
  if (in_envelope_namespace(soap, tag)) return SOAP_TAG_MISMATCH;
  return SOAP_OK;
}

// Members are matched by local name, whatever their prefix. The runtime
// then also takes every prefixed child that no member takes for one of
// its own namespace and fails the message; an unprefixed child of the
// envelope's namespace fails it too.
template <typename Read>
bool read_members(struct soap* soap, Read read) {
  soap->mode |= SOAP_XML_IGNORENS;
  soap->fignore = skip_unknown_child;
  const bool ok = read();
  soap->fignore = nullptr;
  soap->mode &= ~SOAP_XML_IGNORENS;
  return ok && soap->error == SOAP_OK;
}

// After the response element only schema types may follow (read and
// discarded); anything else fails the message.
int rest_of_body(struct soap* soap) {
  int type = 0;
  while (soap_getelement(soap, nullptr, &type) != nullptr || soap->error == SOAP_OK) {
  }
  if (soap->error == SOAP_NO_TAG) soap->error = SOAP_OK;
  return soap->error;
}

// After the envelope only white space may come before the reply's end,
// and the reply must end where its framing says: a body cut short or
// broken fails it. A reply that ends with its connection is not read
// further: the connection closes on our side.
bool rest_is_blank(struct soap* soap) {
  if (zlq_soap::current_framing(soap).end == zlq_soap::BodyEnd::close) return true;
  for (soap_wchar c = soap_getchar(soap); c != SOAP_EOF; c = soap_getchar(soap))
    if (c < 0 || c > ' ') return false;
  if (zlq_soap::message_state(soap) == zlq_soap::MessageReader::State::complete) return true;
  zlq_soap::fail_message(soap);
  return false;
}

// Why a response read whole ends its connection, or null.
const char* why_it_ends(struct soap* soap) {
  if (soap->keep_alive) return nullptr;
  if (zlq_soap::current_framing(soap).end == zlq_soap::BodyEnd::close)
    return "No length or coding: the reply ends its connection, and the session with it";
  return kClosedWithReply;
}

int end_response(struct soap* soap, const char** ended = nullptr) {
  if (rest_of_body(soap) || soap_body_end_in(soap) || soap_envelope_end_in(soap) || !rest_is_blank(soap) ||
      soap_end_recv(soap))
    return fail_and_close(soap);
  if (ended != nullptr) *ended = why_it_ends(soap);
  return soap_closesock(soap);
}

}  // namespace

const char kClosedWithReply[] = "Connection closed by the server with its reply";

int call_create(struct soap* soap, const char* url, ns1__zlqtc_codec_request* request,
                ns1__zlqtc_codec_reply* reply, const char** ended) {
  *ended = nullptr;
  if (soap_send_ns1__zlqtc_create_transcoding_session(soap, url, "", request)) return soap->error;
  soap_default_ns1__zlqtc_codec_reply(soap, reply);
  if (begin_response(soap)) return fail_and_close(soap);
  static const char kTag[] = "ns1:zlqtc-codec-reply";
  if (!response_element_next(soap, kTag)) return fail_without_response(soap);
  if (!read_members(soap,
                    [&] { return soap_in_ns1__zlqtc_codec_reply(soap, kTag, reply, nullptr) != nullptr; }))
    return fail_and_close(soap);
  return end_response(soap, ended);
}

int call_free(struct soap* soap, const char* url, ns1__zlqtc_codec_reply* reply, int* outcome) {
  *outcome = -1;
  if (soap_send_ns1__zlqtc_free_transcoding_session(soap, url, "", reply)) return soap->error;
  *outcome = 0;  // sent: a response without a result counts as freed
  if (begin_response(soap)) return fail_and_close(soap);
  static const char kTag[] = "ns1:zlqtc-free-transcoding-sessionResponse";
  if (!response_element_next(soap, kTag)) return fail_without_response(soap);
  ns1__zlqtc_free_transcoding_sessionResponse response;
  soap_default_ns1__zlqtc_free_transcoding_sessionResponse(soap, &response);
  if (!read_members(soap, [&] {
        return soap_in_ns1__zlqtc_free_transcoding_sessionResponse(soap, kTag, &response, nullptr) != nullptr;
      }))
    return fail_and_close(soap);
  const int status = end_response(soap);
  if (status == SOAP_OK && response.result != nullptr) *outcome = *response.result;
  return status;
}

}  // namespace zlqtc_node
