#pragma once

#include "Common/Logging/EllipsisLocation.h"
#include "Common/Memory/Buffer2View.h"

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <sstream>
#include <string>

namespace tavrin {
namespace memory {
class IBuffer;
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
    // Every byte of the view or buffer, across its fragments, as two hexadecimal digits separated by blanks.
    static void HexByteBufferToStream(std::ostream* stream, const memory::Buffer2View<const uint8_t*>& view);
    static void HexByteBufferToStream(std::ostream* stream, const memory::IBuffer& buffer);
    static std::string HexByteBuffer2ViewToString(const memory::Buffer2View<const uint8_t*>& view);

    // "[the first [n] byte(s)[0x.. 0x..]]" for at most `maximum` leading bytes; "[an empty buffer]".
    static std::string TryGetFirstBytesOfData(const memory::Buffer2View<const uint8_t*>& view, uint64_t maximum);

    // The text with every unescaped "%e" replaced by the executable's name and every unescaped "%p" by
    // the process number; "%%e" and "%%p" stay as they are.
    static std::string ProcessRunTimeInformationWildcards(const std::string& text);

    // "All, Trace, Debug, Info, Warn, Error, Fatal, Off".
    static std::string GetLogLevelValues();

    // Writes the text whole when it fits, otherwise maximumLength of its characters and the
    // ellipsis at the given place.
    static std::ostream& PrintToStream(std::ostream* stream, const std::string& text, uint64_t maximumLength,
                                       const EllipsisLocation& location, const char* ellipsis);
};

}  // namespace logging
}  // namespace tavrin
