#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace tavrin {
namespace memory {

enum class NamedPipeResultStatus : int32_t {
    kOk = 0,         // every requested byte was moved
    kEndOfFile = 1,  // the system call moved 0 bytes, or a wait found the pipe closed
    kFailed = 2,     // the pipe was not open, or a system call failed
    kTimeout = 3,    // the time-out ran out before all bytes were moved
};

std::ostream& operator<<(std::ostream& stream, const NamedPipeResultStatus& status);
// The printed form: "Ok", "End of File", "Failed", "Timeout", or the unknown value's text.
std::string ToStdString(const NamedPipeResultStatus& status);

}  // namespace memory
}  // namespace tavrin
