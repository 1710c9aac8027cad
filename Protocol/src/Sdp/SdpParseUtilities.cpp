/*
 * Converts between text and numbers for the SDP readers and writers. Unsigned parsing picks a path
 * by length: whole words where the byte order allows it, then a plain loop, then a loop that
 * checks the range at each digit. The parsers store through the value pointer only on success, and
 * the writers append to the text they are given.
 */
#include "Sdp/SdpParseUtilities.h"

#include <array>
#include <charconv>
#include <cmath>

namespace tavrin {
namespace protocol {
namespace sdp {

std::string SdpParseUtilities::ToText(std::string_view text) {
    return std::string(text);
}

bool SdpParseUtilities::TryParseUnsigned64(std::string_view text, uint64_t maximum, uint64_t* value) {
    if (text.empty()) {
        return false;
    }
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // Up to 8 digits as one word behind leading zeros, up to 16 as two.
    constexpr std::size_t kDigitsOfTwoWords = 16;
    if (text.size() <= kDigitsOfTwoWords) {
        uint64_t result = 0;
        if (text.size() <= sizeof(uint64_t)) {
            if (!TryReadUpToEightDigits(text, &result)) {
                return false;
            }
        } else {
            // With 9 to 16 digits the last eight fill the second word and the 1 to 8 before them
            // the first: "1234567890" gives 12 and 34567890, joined as 12 * 100000000 + 34567890.
            const std::size_t firstDigits = text.size() - sizeof(uint64_t);
            const uint64_t first = LoadBehindZeros(text.data(), firstDigits);
            const uint64_t second = LoadWord(text.data() + firstDigits);
            // Checked before the conversion, which masks off the high half of each byte and would
            // take 'a' (0x61) for 1.
            if (!AreEightDigits(first) || !AreEightDigits(second)) {
                return false;
            }
            result = EightDigitsValue(first) * 100000000 + EightDigitsValue(second);
        }
        if (result > maximum) {
            return false;
        }
        *value = result;
        return true;
    }
#endif
    uint64_t result = 0;
    // Up to 19 digits cannot overflow: the range is checked once, at the end.
    constexpr std::size_t kDigitsThatFit = 19;
    if (text.size() <= kDigitsThatFit) {
        for (const char c : text) {
            // Bytes below '0' wrap to large values, '/' to 255, so one comparison refuses both
            // sides.
            const auto digit = static_cast<unsigned char>(c - '0');
            if (digit > 9) {
                return false;
            }
            result = result * 10 + digit;
        }
        if (result > maximum) {
            return false;
        }
        *value = result;
        return true;
    }
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        const auto digit = static_cast<uint64_t>(c - '0');
        // Tests result * 10 + digit against maximum without computing it. For a maximum of
        // 18446744073709551615 and a result of 1844674407370955161, a last digit 5 passes and 6 is
        // refused. Leading zeros keep result at 0, so length alone refuses nothing.
        if (result > (maximum - digit) / 10) {
            return false;
        }
        result = result * 10 + digit;
    }
    *value = result;
    return true;
}

bool SdpParseUtilities::TryParseDouble(std::string_view text, double* value) {
    if (text.empty()) {
        return false;
    }
    // from_chars would also take "inf", "nan" and hexadecimal digits after "0x"; none is a number here.
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) {
            return false;
        }
    }
    if (text.front() == '+') {
        return false;
    }
    double parsed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // from_chars stops at the first byte it cannot use, so "1.5-2" is caught by the end check;
    // "1e999" comes back as out of range.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(parsed)) {
        return false;
    }
    *value = parsed;
    return true;
}

void SdpParseUtilities::AppendUnsigned(uint64_t value, std::string* text) {
    std::array<char, 24> digits{};
    // A uint64_t has at most 20 digits, so the 24 places suffice and the error code needs no
    // check.
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    text->append(digits.data(), result.ptr);
}

void SdpParseUtilities::AppendSigned(int64_t value, std::string* text) {
    std::array<char, 24> digits{};
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    text->append(digits.data(), result.ptr);
}

bool SdpParseUtilities::TryAppendDouble(double value, std::string* text) {
    // to_chars would write these as "inf" or "nan", which TryParseDouble refuses.
    if (!std::isfinite(value)) {
        return false;
    }
    // The longest fixed-point text of a finite double has 309 integer digits and 767 decimals.
    std::array<char, 1100> digits{};
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::fixed);
    if (result.ec != std::errc()) {
        return false;
    }
    text->append(digits.data(), result.ptr);
    return true;
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
