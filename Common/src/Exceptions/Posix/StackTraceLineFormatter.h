#pragma once

#include <cstddef>
#include <string>

namespace tavrin {
namespace exceptions {

// Turns glibc's backtrace symbol lines into readable frames.
class StackTraceLineFormatter {
public:
    // "<image>(<name>+<offset>) [<address>]" becomes "<image> [<address>] : <demangled name>+<offset>"
    // (the raw name followed by "()" when it does not demangle); any other line is kept unchanged.
    static std::string FormatLine(const std::string& symbolLine);

    // Lines for frames[skip] up to the 256th frame, each ended by a newline.
    static std::string FormatFrames(void* const* frames, size_t count, size_t skip);
};

}  // namespace exceptions
}  // namespace tavrin
