#include "Protocol/Sdp/Interval.h"

#include <cctype>
#include <cstdint>
#include <limits>

namespace tavrin {
namespace protocol {
namespace sdp {

namespace {

constexpr char kSeparator = ' ';
constexpr uint64_t kLargestMilliseconds = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());

// Reads a decimal count of milliseconds, white space skipped first. A sign, a number that does not
// fit in a signed 64-bit count of milliseconds, or no digit at all fail the stream.
bool TryReadMilliseconds(std::istream& stream, std::chrono::milliseconds* value) {
    stream >> std::ws;
    if (!std::isdigit(stream.peek())) {
        stream.setstate(std::ios_base::failbit);
        return false;
    }
    uint64_t number = 0;
    while (std::isdigit(stream.peek())) {
        const uint64_t digit = static_cast<uint64_t>(stream.get() - '0');
        if (number > (kLargestMilliseconds - digit) / 10) {
            stream.setstate(std::ios_base::failbit);
            return false;
        }
        number = number * 10 + digit;
    }
    *value = std::chrono::milliseconds(static_cast<int64_t>(number));
    return true;
}

// After a field: true at the end of the text, false with *more set after a single space, false
// with the stream failed on anything else.
bool IsAtEnd(std::istream& stream, bool* more) {
    const auto next = stream.peek();
    if (next == std::char_traits<char>::eof()) {
        stream.clear(stream.rdstate() & ~std::ios_base::failbit);
        return true;
    }
    if (next != kSeparator) {
        stream.setstate(std::ios_base::failbit);
        *more = false;
        return false;
    }
    stream.get();
    *more = true;
    return false;
}

}  // namespace

std::ostream& operator<<(std::ostream& stream, const Interval& interval) {
    stream << interval.interval.count() << "ms";
    if (interval.stdDevMultiple) {
        stream << " " << *interval.stdDevMultiple;
        if (interval.maxInterval) {
            stream << " " << interval.maxInterval->count() << "ms";
        }
    }
    return stream;
}

std::istream& operator>>(std::istream& stream, Interval& interval) {
    Interval read;
    bool more = false;
    if (!TryReadMilliseconds(stream, &read.interval)) {
        return stream;
    }
    if (!IsAtEnd(stream, &more)) {
        if (!more) {
            return stream;
        }
        double multiple = 0;
        if (!(stream >> multiple)) {
            return stream;
        }
        read.stdDevMultiple = multiple;
        if (!IsAtEnd(stream, &more)) {
            if (!more) {
                return stream;
            }
            std::chrono::milliseconds maximum{0};
            if (!TryReadMilliseconds(stream, &maximum)) {
                return stream;
            }
            read.maxInterval = maximum;
        }
    }
    interval = read;
    return stream;
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
