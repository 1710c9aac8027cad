#pragma once

#include "Logging/EllipsisLocation.h"

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <sstream>
#include <string>

namespace tavrin {
namespace memory {
class Buffer2;
}  // namespace memory

namespace logging {

// Texts for log lines and diagnostics.
class LoggingUtilities {
public:
    // Every value written in turn into one stream, nothing in between.
    template <typename... Args>
    static std::string ToString(const Args&... args) {
        std::ostringstream stream;
        (void)std::initializer_list<int>{((stream << args), 0)...};
        return stream.str();
    }

    // Each byte as two upper-case hexadecimal digits, preceded by `first` (first byte) or
    // `separator` (every other byte). The stream's flags and fill are restored afterwards.
    static void HexByteBufferToStream(std::ostream* stream, const uint8_t* data, size_t length,
                                      const std::string& first, const std::string& separator);
    static std::string HexByteBufferToString(const uint8_t* data, size_t length, const std::string& first,
                                             const std::string& separator);

    // "[the first [k] byte(s)[0x.. 0x..]]" for the first k = min(count, size) bytes of the data,
    // "[an empty buffer]" when it has none.
    static std::string TryGetFirstBytesOfData(const memory::Buffer2& data, size_t count);

    // "All, Trace, Debug, Info, Warn, Error, Fatal, Off".
    static std::string GetLogLevelValues();

    // Writes the text whole when it fits, otherwise maximumLength of its characters and the
    // ellipsis at the given place.
    static std::ostream& PrintToStream(std::ostream* stream, const std::string& text, uint64_t maximumLength,
                                       const EllipsisLocation& location, const char* ellipsis);
};

}  // namespace logging
}  // namespace tavrin
