/*
 * Turns bytes, log levels and long texts into readable log output, and fills in the wildcards of
 * log file names. The raw-pointer hex writer does the real work for the string, view and buffer
 * variants, which only walk their fragments and choose what goes in front of each one. Everything
 * is static, and the only lasting state is a few function-local constants built on first use.
 */
#include "Common/Logging/LoggingUtilities.h"

#include "Common/Environment/RunTimeInformationProvider.h"
#include "Common/Logging/LogLevel.h"
#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/Memory/IBuffer.h"

#include <boost/algorithm/string/replace.hpp>
#include <boost/regex.hpp>

#include <unistd.h>

#include <algorithm>
#include <iomanip>

namespace tavrin {
namespace logging {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr const char* kBlank = " ";

// The wildcard, after an even run of escaping percent signs (none included), kept by "${1}".
const boost::regex& ExecutableWildcard() {
    // The group takes the character before the wildcard plus whole pairs of percent signs, so the
    // percent sign of the wildcard must be unpaired: "a%e" and "a%%%e" match, "a%%e" does not. The
    // expression is compiled once, on the first call.
    static const boost::regex expression("((?:^|[^%])(?:%%)*)(?:%e)");
    return expression;
}

const boost::regex& ProcessWildcard() {
    static const boost::regex expression("((?:^|[^%])(?:%%)*)(?:%p)");
    return expression;
}

}  // namespace

void LoggingUtilities::HexByteBufferToStream(std::ostream* stream, const uint8_t* data, size_t length,
                                             const std::string& first, const std::string& separator) {
    // Written digit by digit: no stream state is touched, so there is nothing to restore.
    const std::string* prefix = &first;
    // The first byte is preceded by "first" and later ones by "separator", so nothing trails the
    // last byte. With an empty first and a blank separator, the bytes 10 and 255 give "0A FF"; a
    // length of 0 writes nothing, not even "first".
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

void LoggingUtilities::HexByteBufferToStream(std::ostream* stream, const memory::Buffer2View<const uint8_t*>& view) {
    if (view.GetSize() == 0) {
        return;
    }
    const std::string separator(kBlank);
    const std::string none;
    const std::string* prefix = &none;
    // The loop has no condition because the last fragment must be written before HasNext() ends
    // it; the size check above keeps empty views out.
    for (auto iterator = view.GetFragmentIterator();; iterator = iterator.GetNext()) {
        const auto fragment = iterator.GetFragmentInfo();
        HexByteBufferToStream(stream, fragment.data, static_cast<size_t>(fragment.size), *prefix, separator);
        // The separator is due only once a byte has been written. Empty fragments leave the prefix
        // alone, so {0A}, {}, {FF} still gives "0A FF" without a leading or doubled blank.
        prefix = fragment.size == 0 ? prefix : &separator;
        if (!iterator.HasNext()) {
            return;
        }
    }
}

void LoggingUtilities::HexByteBufferToStream(std::ostream* stream, const memory::IBuffer& buffer) {
    const std::string separator(kBlank);
    const std::string none;
    const std::string* prefix = &none;
    // The prefix is captured by reference, so it carries over from one visited piece to the next.
    buffer.Visit([&](const uint8_t* data, size_t length) {
        HexByteBufferToStream(stream, data, length, *prefix, separator);
        prefix = length == 0 ? prefix : &separator;
    });
}

std::string LoggingUtilities::HexByteBuffer2ViewToString(const memory::Buffer2View<const uint8_t*>& view) {
    std::ostringstream stream;
    HexByteBufferToStream(&stream, view);
    return stream.str();
}

std::string LoggingUtilities::TryGetFirstBytesOfData(const memory::Buffer2View<const uint8_t*>& view,
                                                     uint64_t maximum) {
    if (view.GetSize() == 0) {
        return "[an empty buffer]";
    }
    // Capping at the view's size keeps each index below inside the view. For the bytes 10 and 255
    // and a maximum of 1, the result is "[the first [1] byte(s)[0x0A]]".
    const size_t count = static_cast<size_t>(std::min<uint64_t>(view.GetSize(), maximum));
    std::string text = "[the first [" + std::to_string(count) + "] byte(s)[";
    for (size_t index = 0; index < count; ++index) {
        uint8_t byte = 0;
        memory::Buffer2ViewAccessor::ReadBytes(view, &byte, index, 1);
        if (index != 0) {
            text += ' ';
        }
        text += "0x";
        text += kHexDigits[byte >> 4];
        text += kHexDigits[byte & 0x0f];
    }
    return text + "]]";
}

std::string LoggingUtilities::ProcessRunTimeInformationWildcards(const std::string& text) {
    // "$" doubled, so that names are inserted literally by the replacement format.
    const std::string name =
        boost::replace_all_copy(environment::RunTimeInformationProvider::GetNameOfExecutable(false), "$", "$$");
    const std::string process = boost::replace_all_copy(std::to_string(::getpid()), "$", "$$");
    // The braces in "${1}" matter most for the process id below: "$1" followed by 1234 would be
    // read as group 11234. The group puts back the text matched before the wildcard, so escaping
    // percent signs stay doubled in the result.
    const std::string withName = boost::regex_replace(text, ExecutableWildcard(), "${1}" + name);
    return boost::regex_replace(withName, ProcessWildcard(), "${1}" + process);
}

std::string LoggingUtilities::GetLogLevelValues() {
    static const std::string values = [] {
        std::ostringstream stream;
        // Walks the numeric values from All to Off, both included, so a level numbered between
        // them is listed without a change here. The lambda runs once; later calls return copies of
        // its text.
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
    // The ellipsis comes on top of the maximum length, so a shortened text can be longer than the
    // limit.
    if (text.size() <= maximumLength) {
        return *stream << text;
    }
    const size_t kept = static_cast<size_t>(maximumLength);
    switch (location) {
        case EllipsisLocation::End:
            return *stream << text.substr(0, kept) << ellipsis;
        case EllipsisLocation::Middle:
            // An odd length gives its extra character to the tail: "abcdefgh" limited to 5 keeps
            // "ab" and "fgh", while End keeps "abcde" and Beginning "defgh".
            return *stream << text.substr(0, kept / 2) << ellipsis << text.substr(text.size() - (kept - kept / 2));
        case EllipsisLocation::Beginning:
            return *stream << ellipsis << text.substr(text.size() - kept);
    }
    return *stream;
}

}  // namespace logging
}  // namespace tavrin
