// The value of an HTTP Content-Length field, read strictly: a message whose
// length is not one plain number cannot be framed, so it is never guessed.
#ifndef ZLQ_SOAP_CONTENT_LENGTH_H
#define ZLQ_SOAP_CONTENT_LENGTH_H

#include <cstdint>

namespace zlq_soap {

// One or more decimal numbers, separated by commas and optional white space,
// all equal and within 64 bits (a field repeated by a proxy, as HTTP
// allows). False for anything else: a sign, other characters, an empty
// value, numbers that differ.
bool read_content_length(const char* value, std::uint64_t* length);

}  // namespace zlq_soap

#endif
