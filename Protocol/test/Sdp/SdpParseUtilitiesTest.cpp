#include "Sdp/SdpParseUtilities.h"

#include <gtest/gtest.h>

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
        for (std::size_t length : {1u, 7u, 8u, 9u, 16u, 17u, 23u}) {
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
                }
            }
        }
    }
    EXPECT_FALSE(SdpParseUtilities::IsToken(""));
    EXPECT_FALSE(SdpParseUtilities::HasLineBreakOrNul(""));
}

}  // namespace
}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
