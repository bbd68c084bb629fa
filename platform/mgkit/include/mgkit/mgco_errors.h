// The H.248 error codes the kit gives in an error descriptor
// (MgMgcoErrDesc.code, CodecError.code) and the texts sent with them,
// written here once. C++.
#pragma once

#include <algorithm>
#include <iterator>

#include "mgkit/gen.h"

namespace mgkit {

// The codes the kit gives.
inline constexpr U16 kSyntaxErrorInMessage = 400;
inline constexpr U16 kSyntaxErrorInTransaction = 403;
inline constexpr U16 kVersionNotSupported = 406;
inline constexpr U16 kSyntaxErrorInAction = 422;
inline constexpr U16 kSyntaxErrorInCommand = 442;
inline constexpr U16 kInternalGatewayError = 500;
inline constexpr U16 kNotImplemented = 501;
inline constexpr U16 kInsufficientResources = 510;

struct ErrorCode {
  U16 code;
  const char* text;
};

// The texts of H.248's list of error codes (H.248.1 section 7.3, which
// H.248.8 now holds), kept sorted by code: errorText searches it.
inline constexpr ErrorCode kErrorCodes[] = {
    {kSyntaxErrorInMessage, "Syntax error in message"},
    {kSyntaxErrorInTransaction, "Syntax Error in Transaction"},
    {kVersionNotSupported, "Version Not Supported"},
    {kSyntaxErrorInAction, "Syntax Error in Action"},
    {kSyntaxErrorInCommand, "Syntax Error in Command"},
    {kInternalGatewayError, "Internal Gateway Error"},
    {kNotImplemented, "Not Implemented"},
    {kInsufficientResources, "Insufficient Resources"},
};

// The text of code (a literal), or null for a code not in the table.
inline const char* errorText(U16 code) {
  const ErrorCode* end = std::end(kErrorCodes);
  const ErrorCode* it = std::lower_bound(std::begin(kErrorCodes), end, code,
                                         [](const ErrorCode& e, U16 c) { return e.code < c; });
  return it != end && it->code == code ? it->text : nullptr;
}

}  // namespace mgkit
