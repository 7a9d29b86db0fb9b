#pragma once
// The PKCS#11 interface as p11-kit declares it, for the files of this folder only. Include it
// after every other header: its compatibility macros rename common words (value, count).

#include "base/result.h"

#include <p11-kit/p11-kit.h>
#include <p11-kit/uri.h>

#include <string>

namespace kvr::token {

inline Error Refused(const std::string& message) {
    return MakeError(ErrorCode::InvalidArgument, message);
}

// What a PKCS#11 return value means, in p11-kit's words.
inline std::string Reason(CK_RV rv) {
    return std::string(p11_kit_strerror(rv));
}

inline std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

} // namespace kvr::token
