// White space inside an HTTP field value (RFC 9110 OWS): space and tab.
#ifndef ZLQ_SOAP_HTTP_BLANK_H
#define ZLQ_SOAP_HTTP_BLANK_H

namespace zlq_soap {

inline bool http_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace zlq_soap

#endif
