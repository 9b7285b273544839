// Names of the error codes, for log lines.
#include "platform/base/Result.h"

namespace base {

// Maps each error code to a fixed string literal, which the caller must not free.
const char* codeName(Code code) {
    switch (code) {
    case Code::NotFound:
        return "not found";
    case Code::Io:
        return "i/o";
    case Code::Syntax:
        return "syntax";
    case Code::Type:
        return "type";
    case Code::TooDeep:
        return "too deep";
    case Code::NoSaveType:
        return "no serializer";
    case Code::Refused:
        return "refused";
    case Code::Unsupported:
        return "unsupported";
    case Code::Failed:
        return "failed";
    }
    // Reached only by a value outside the enumerators; without a default label, compilers can warn
    // of an unhandled code.
    return "?";
}

} // namespace base
