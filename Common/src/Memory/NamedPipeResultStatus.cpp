/*
 * Turns a pipe result status into readable text, with the string form built on the stream operator
 * so that both give the same words.
 */
#include "Common/Memory/NamedPipeResultStatus.h"

#include <sstream>

namespace tavrin {
namespace memory {

std::ostream& operator<<(std::ostream& stream, const NamedPipeResultStatus& status) {
    switch (status) {
        case NamedPipeResultStatus::kOk:
            return stream << "Ok";
        case NamedPipeResultStatus::kEndOfFile:
            return stream << "End of File";
        case NamedPipeResultStatus::kFailed:
            return stream << "Failed";
        case NamedPipeResultStatus::kTimeout:
            return stream << "Timeout";
    }
    // A value without an enumerator is printed as its number, so 99 stays recognisable in a log.
    return stream << "[Unknown tavrin::memory::NamedPipeResultStatus=" << static_cast<int32_t>(status) << "]";
}

std::string ToStdString(const NamedPipeResultStatus& status) {
    std::ostringstream stream;
    stream << status;
    return stream.str();
}

}  // namespace memory
}  // namespace tavrin
