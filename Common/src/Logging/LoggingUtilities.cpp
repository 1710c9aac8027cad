#include "Logging/LoggingUtilities.h"

#include "Logging/LogLevel.h"
#include "Memory/Buffer2.h"
#include "Memory/BufferFragment.h"

#include <algorithm>

#include <iomanip>

namespace tavrin {
namespace logging {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

}  // namespace

void LoggingUtilities::HexByteBufferToStream(std::ostream* stream, const uint8_t* data, size_t length,
                                             const std::string& first, const std::string& separator) {
    // Written digit by digit: no stream state is touched, so there is nothing to restore.
    const std::string* prefix = &first;
    for (size_t i = 0; i < length; ++i) {
        const char digits[2] = {kHexDigits[data[i] >> 4], kHexDigits[data[i] & 0x0f]};
        stream->write(prefix->data(), static_cast<std::streamsize>(prefix->size()));
        stream->write(digits, 2);
        prefix = &separator;
    }
}

std::string LoggingUtilities::HexByteBufferToString(const uint8_t* data, size_t length, const std::string& first,
                                                    const std::string& separator) {
    std::ostringstream stream;
    HexByteBufferToStream(&stream, data, length, first, separator);
    return stream.str();
}

std::string LoggingUtilities::TryGetFirstBytesOfData(const memory::Buffer2& data, size_t count) {
    const size_t total = std::min<size_t>(count, data.GetTotalSize());
    if (total == 0) {
        return "[an empty buffer]";
    }
    std::ostringstream stream;
    stream << "[the first [" << total << "] byte(s)[";
    size_t written = 0;
    for (size_t index = 0; index < data.GetNumberOfFragments() && written < total; ++index) {
        const memory::BufferFragment& fragment = data.GetFragment(index);
        const size_t length = std::min<size_t>(fragment.size, total - written);
        HexByteBufferToStream(&stream, fragment.GetBytes(), length, written == 0 ? "0x" : " 0x", " 0x");
        written += length;
    }
    stream << "]]";
    return stream.str();
}

std::string LoggingUtilities::GetLogLevelValues() {
    static const std::string values = [] {
        std::ostringstream stream;
        for (uint16_t level = static_cast<uint16_t>(LogLevel::All); level <= static_cast<uint16_t>(LogLevel::Off);
             ++level) {
            stream << (level == 0 ? "" : ", ") << static_cast<LogLevel>(level);
        }
        return stream.str();
    }();
    return values;
}

std::ostream& LoggingUtilities::PrintToStream(std::ostream* stream, const std::string& text, uint64_t maximumLength,
                                              const EllipsisLocation& location, const char* ellipsis) {
    if (text.size() <= maximumLength) {
        return *stream << text;
    }
    const size_t kept = static_cast<size_t>(maximumLength);
    switch (location) {
        case EllipsisLocation::End:
            return *stream << text.substr(0, kept) << ellipsis;
        case EllipsisLocation::Middle:
            return *stream << text.substr(0, kept / 2) << ellipsis << text.substr(text.size() - (kept - kept / 2));
        case EllipsisLocation::Beginning:
            return *stream << ellipsis << text.substr(text.size() - kept);
    }
    return *stream;
}

}  // namespace logging
}  // namespace tavrin
