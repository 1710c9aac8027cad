#include "Sdp/SdpParseUtilities.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace tavrin {
namespace protocol {
namespace sdp {
namespace {

bool IsTokenByte(unsigned char byte) {
    return byte > 0x20 && byte != 0x7F;
}

bool IsLineBreakOrNul(unsigned char byte) {
    return byte == '\r' || byte == '\n' || byte == '\0';
}

// The scans read eight bytes at a time: every byte value at every place of a text longer than two
// words, among plain letters and among bytes with the high bit set (where a borrow could go wrong),
// gives what a byte-by-byte scan gives.
TEST(SdpParseUtilitiesTest, ScansAgreeWithTheBytewiseRuleForEveryByteAtEveryPlace) {
    for (const char background : {'a', '\xFF', '\x80', '\x21'}) {
        for (std::size_t length : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 15u, 16u, 17u, 23u}) {
            for (std::size_t place = 0; place < length; ++place) {
                for (int value = 0; value < 256; ++value) {
                    std::string text(length, background);
                    text[place] = static_cast<char>(value);
                    const auto byte = static_cast<unsigned char>(value);
                    const bool token = IsTokenByte(byte) && IsTokenByte(static_cast<unsigned char>(background));
                    ASSERT_EQ(SdpParseUtilities::IsToken(text), token)
                        << "byte " << value << " at " << place << " of " << length;
                    ASSERT_EQ(SdpParseUtilities::HasLineBreakOrNul(text), IsLineBreakOrNul(byte))
                        << "byte " << value << " at " << place << " of " << length;
                    ASSERT_EQ(SdpParseUtilities::IsTokensAndBlanks(text), IsTokenByte(byte) || byte == 0x20)
                        << "byte " << value << " at " << place << " of " << length;
                }
            }
        }
    }
    EXPECT_FALSE(SdpParseUtilities::IsToken(""));
    EXPECT_FALSE(SdpParseUtilities::HasLineBreakOrNul(""));
    EXPECT_TRUE(SdpParseUtilities::IsTokensAndBlanks(""));
    EXPECT_TRUE(SdpParseUtilities::IsTokensAndBlanks("   "));
}

std::size_t TokenLengthBytewise(const std::string& text) {
    std::size_t length = 0;
    while (length < text.size() && IsTokenByte(static_cast<unsigned char>(text[length]))) {
        ++length;
    }
    return length;
}

std::size_t LengthBeforeBlankBytewise(const std::string& text) {
    const std::size_t blank = text.find_first_of(" \t");
    return blank == std::string::npos ? text.size() : blank;
}

// The lengths and places found eight bytes at a time are those of a byte-by-byte walk: every byte
// value at every place, over backgrounds next to the bytes that end a run (where a borrow could flag
// the wrong byte), with or without a second byte that ends a run further on in the same word or the
// next. A byte is looked for as a blank, as the byte placed and as a neighbour of the background.
TEST(SdpParseUtilitiesTest, RunLengthsAgreeWithTheBytewiseRuleForEveryByteAtEveryPlace) {
    constexpr std::size_t kNoSecond = SIZE_MAX;
    for (const char background : {'a', '\xFF', '\x80', '\x21', '\x7E', '\x1F', '\x0A', '\x08'}) {
        for (std::size_t length : {1u, 7u, 8u, 9u, 16u, 17u, 23u}) {
            for (std::size_t place = 0; place < length; ++place) {
                for (const std::size_t second : {kNoSecond, place + 1, place + 8}) {
                    for (int value = 0; value < 256; ++value) {
                        std::string text(length, background);
                        text[place] = static_cast<char>(value);
                        if (second < length) {
                            text[second] = place % 2 == 0 ? ' ' : '\t';
                        }
                        ASSERT_EQ(SdpParseUtilities::TokenLength(text), TokenLengthBytewise(text))
                            << "byte " << value << " at " << place << " of " << length << " over "
                            << static_cast<int>(static_cast<unsigned char>(background));
                        ASSERT_EQ(SdpParseUtilities::LengthBeforeBlank(text), LengthBeforeBlankBytewise(text))
                            << "byte " << value << " at " << place << " of " << length << " over "
                            << static_cast<int>(static_cast<unsigned char>(background));
                        for (const char wanted : {' ', static_cast<char>(value), static_cast<char>(background ^ 1)}) {
                            ASSERT_EQ(SdpParseUtilities::Find(text, wanted), text.find(wanted))
                                << "byte " << value << " at " << place << " of " << length << " over "
                                << static_cast<int>(static_cast<unsigned char>(background)) << " for "
                                << static_cast<int>(static_cast<unsigned char>(wanted));
                        }
                    }
                }
            }
        }
    }
    EXPECT_EQ(0u, SdpParseUtilities::TokenLength(""));
    EXPECT_EQ(0u, SdpParseUtilities::LengthBeforeBlank(""));
    EXPECT_EQ(SdpParseUtilities::kNotFound, SdpParseUtilities::Find("", ' '));
}

// Digits only, at most the target's maximum: the boundaries of each width, long runs of leading
// zeros, and every kind of byte that is not a digit.
TEST(SdpParseUtilitiesTest, NumbersAreDigitsWithinTheRangeOfTheTarget) {
    const struct {
        std::string text;
        uint64_t maximum;
        bool read;
        uint64_t value;
    } cases[] = {
        {"0", UINT64_MAX, true, 0},
        {"7", 0, false, 0},
        {"0", 0, true, 0},
        {"255", UINT8_MAX, true, 255},
        {"256", UINT8_MAX, false, 0},
        {"65535", UINT16_MAX, true, 65535},
        {"65536", UINT16_MAX, false, 0},
        {"4294967295", UINT32_MAX, true, 4294967295u},
        {"4294967296", UINT32_MAX, false, 0},
        {"9999999999999999999", UINT64_MAX, true, 9999999999999999999u},
        {"9999999999999999999", UINT32_MAX, false, 0},
        {"18446744073709551615", UINT64_MAX, true, UINT64_MAX},
        {"18446744073709551616", UINT64_MAX, false, 0},
        {"99999999999999999999", UINT64_MAX, false, 0},
        {"184467440737095516150", UINT64_MAX, false, 0},
        {std::string(30, '0') + "42", UINT16_MAX, true, 42},
        {std::string(19, '0'), UINT64_MAX, true, 0},
        {std::string(18, '0') + "1", 0, false, 0},
        {"", UINT64_MAX, false, 0},
        {"+1", UINT64_MAX, false, 0},
        {"-1", UINT64_MAX, false, 0},
        {" 1", UINT64_MAX, false, 0},
        {"1 ", UINT64_MAX, false, 0},
        {"1/", UINT64_MAX, false, 0},
        {"1:", UINT64_MAX, false, 0},
        {"1a", UINT64_MAX, false, 0},
        {"1\xB1", UINT64_MAX, false, 0},
        {std::string("1\0", 2), UINT64_MAX, false, 0},
        {std::string(20, '0') + "x", UINT64_MAX, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        uint64_t value = 12345;
        EXPECT_EQ(SdpParseUtilities::TryParseUnsigned64(c.text, c.maximum, &value), c.read);
        EXPECT_EQ(value, c.read ? c.value : 12345u) << "left as it was when refused";
    }
}

// Digit by digit, with the range checked at each step.
bool TryParseBytewise(const std::string& text, uint64_t maximum, uint64_t* value) {
    uint64_t result = 0;
    for (const char c : text) {
        const auto digit = static_cast<uint64_t>(static_cast<unsigned char>(c) - '0');
        if (digit > 9 || result > (maximum - digit) / 10) {
            return false;
        }
        result = result * 10 + digit;
    }
    *value = result;
    return !text.empty();
}

// The read into a target of its own type, which takes short numbers without the general read.
template <typename T>
void ExpectTypedReadAgreesWithTheDigitwiseRule(const std::string& text) {
    uint64_t expected = 7;
    T value = 7;
    const bool read = TryParseBytewise(text, std::numeric_limits<T>::max(), &expected);
    ASSERT_EQ(SdpParseUtilities::TryParseUnsigned(text, &value), read) << text;
    ASSERT_EQ(uint64_t{value}, read ? expected : 7u) << text;
}

// Numbers are read many digits at a time: every byte value at every place of numbers of every
// length up to 20 digits, with and without leading zeros, gives what a digit-by-digit read gives,
// whatever the target's width.
TEST(SdpParseUtilitiesTest, NumbersOfEveryLengthAgreeWithTheDigitwiseRuleForEveryByteAtEveryPlace) {
    for (const std::string digits : {"98765432109876543210", "00000000000000000001", "18446744073709551615"}) {
        for (std::size_t length = 1; length <= digits.size(); ++length) {
            for (std::size_t place = 0; place < length; ++place) {
                for (int byte = 0; byte < 256; ++byte) {
                    std::string text = digits.substr(0, length);
                    text[place] = static_cast<char>(byte);
                    for (const uint64_t maximum : {uint64_t{UINT64_MAX}, uint64_t{UINT32_MAX}, uint64_t{UINT16_MAX}}) {
                        uint64_t expected = 7;
                        uint64_t value = 7;
                        ASSERT_EQ(SdpParseUtilities::TryParseUnsigned64(text, maximum, &value),
                                  TryParseBytewise(text, maximum, &expected))
                            << "byte " << byte << " at " << place << " of " << text;
                        ASSERT_EQ(value, expected) << text;
                    }
                    ExpectTypedReadAgreesWithTheDigitwiseRule<uint8_t>(text);
                    ExpectTypedReadAgreesWithTheDigitwiseRule<uint16_t>(text);
                    ExpectTypedReadAgreesWithTheDigitwiseRule<uint32_t>(text);
                    ExpectTypedReadAgreesWithTheDigitwiseRule<uint64_t>(text);
                    if (HasFatalFailure()) {
                        return;
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
