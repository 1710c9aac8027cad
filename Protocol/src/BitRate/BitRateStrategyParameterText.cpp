/*
 * Parses setting texts into numbers, durations and intervals, and refuses a text that does not fit
 * as a whole. Each TryConvert works on a local result and writes *value only on success, so a
 * failed call leaves the caller's value as it was. The integer and millisecond overloads share
 * TryReadUnsigned.
 */
#include "BitRate/BitRateStrategyParameterText.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>

namespace tavrin {
namespace protocol {
namespace bitrate {

namespace {

// Decimal digits with an optional leading plus sign, within 64 bits.
bool TryReadUnsigned(const std::string& text, uint64_t* value) {
    // An empty text and a lone plus sign both leave no digits and fail the next test.
    size_t index = text.empty() || text[0] != '+' ? 0 : 1;
    if (index == text.size()) {
        return false;
    }
    uint64_t result = 0;
    for (; index < text.size(); ++index) {
        const char digit = text[index];
        if (digit < '0' || digit > '9') {
            return false;
        }
        const uint64_t next = static_cast<uint64_t>(digit - '0');
        // Tested before multiplying, since unsigned overflow would wrap silently. After
        // 1844674407370955161 a digit 5 still fits and gives the 64-bit maximum, while a digit 6
        // lowers the bound to 1844674407370955160 and is refused.
        if (result > (std::numeric_limits<uint64_t>::max() - next) / 10) {
            return false;
        }
        result = result * 10 + next;
    }
    *value = result;
    return true;
}

}  // namespace

bool BitRateStrategyParameterText::TryConvert(const std::string& text, double* value) {
    if (text.empty() || text.back() == '+' || text.back() == '-' || text.back() == 'e' || text.back() == 'E') {
        return false;
    }
    char* end = nullptr;
    // strtod does not clear errno, so an old ERANGE would refuse a good value.
    errno = 0;
    const double result = std::strtod(text.c_str(), &end);
    // strtod reads "nan" and "inf" without an error, hence the isfinite test.
    if (end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(result)) {
        return false;
    }
    *value = result;
    return true;
}

bool BitRateStrategyParameterText::TryConvert(const std::string& text, unsigned long* value) {
    uint64_t result = 0;
    if (!TryReadUnsigned(text, &result)) {
        return false;
    }
    *value = result;
    return true;
}

bool BitRateStrategyParameterText::TryConvert(const std::string& text, std::chrono::milliseconds* value) {
    uint64_t result = 0;
    // The count is signed, so a larger value would turn negative in the cast below.
    if (!TryReadUnsigned(text, &result) || result > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
        return false;
    }
    *value = std::chrono::milliseconds(static_cast<int64_t>(result));
    return true;
}

bool BitRateStrategyParameterText::TryConvert(const std::string& text, sdp::Interval* value) {
    std::istringstream stream(text);
    sdp::Interval result;
    // Whatever the operator leaves unread, even a space, makes peek differ from end of file.
    if (!(stream >> result) || stream.peek() != std::char_traits<char>::eof()) {
        return false;
    }
    if (result.interval.count() < 0 || (result.stdDevMultiple && !std::isfinite(*result.stdDevMultiple)) ||
        (result.maxInterval && result.maxInterval->count() < 0)) {
        return false;
    }
    *value = result;
    return true;
}

}  // namespace bitrate
}  // namespace protocol
}  // namespace tavrin
