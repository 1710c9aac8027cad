/*
 * Tests Base64 encoding and decoding through one codec per test: published vectors both ways,
 * input spread over several fragments, unpadded text, the bytes behind a decoded result, and text
 * that must throw. The two fixture helpers carry the successful conversions, while tests of
 * failures or of the output buffer itself call the codec directly.
 */
#include "Common/Crypto/Base64Codec.h"

#include "Common/System/TavrinException.h"

#include "CommonTest/FragmentedBytes.h"
#include "CommonTest/HexBytes.h"

#include <gtest/gtest.h>

namespace tavrin {
namespace crypto {
namespace {

using memory::Buffer2;
using memory::Buffer2View;
using tavrin::crypto::test::BytesOf;
using tavrin::crypto::test::Split;
using test::FromText;
using test::MakeFragmented;
using test::ToHex;

class Base64CodecTest : public ::testing::Test {
protected:
    std::string Encode(const Buffer2& input) {
        // Old content in the output shows that the codec replaces it; an encoder that appended
        // would return "previous" in front of the text.
        std::string text = "previous";
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and so
        // works only in void functions.
        EXPECT_EQ(codec_.Base64Encode(Buffer2View<const uint8_t*>(input), &text), 0);
        return text;
    }

    std::vector<uint8_t> Decode(const std::string& text) {
        Buffer2 output = MakeFragmented({FromText("previous")});
        EXPECT_EQ(codec_.Base64Decode(text, &output), 0);
        // The bound accepts no fragment at all as well as one, but never a result spread over
        // several.
        EXPECT_LE(output.GetNumberOfFragments(), 1u);
        return BytesOf(output);
    }

    // Must stay declared before codec_: members are initialised in declaration order, and codec_
    // is built from this pointer.
    std::shared_ptr<const memory::BufferFactory> factory_ = std::make_shared<const memory::BufferFactory>();
    Base64Codec codec_{factory_};
};

// RFC 4648, section 10.
TEST_F(Base64CodecTest, Rfc4648VectorsBothWays) {
    const struct {
        const char* plain;
        const char* encoded;
    } cases[] = {{"", ""},
                 {"f", "Zg=="},
                 {"fo", "Zm8="},
                 {"foo", "Zm9v"},
                 {"foob", "Zm9vYg=="},
                 {"fooba", "Zm9vYmE="},
                 {"foobar", "Zm9vYmFy"}};
    for (const auto& c : cases) {
        EXPECT_EQ(Encode(MakeFragmented({FromText(c.plain)})), c.encoded);
        EXPECT_EQ(Decode(c.encoded), FromText(c.plain)) << c.encoded;
    }
}

TEST_F(Base64CodecTest, LongInputsStayOnOneLineWhateverTheFragments) {
    std::vector<uint8_t> bytes(200);
    for (size_t index = 0; index < bytes.size(); ++index) {
        // The cast wraps modulo 256, but 7 is odd, so the 200 bytes all differ and a lost or
        // swapped byte changes the text.
        bytes[index] = static_cast<uint8_t>(index * 7 + 1);
    }
    const std::string whole = Encode(MakeFragmented({bytes}));
    // 200 bytes make 66 groups of three and two bytes over, so 67 groups of four characters: 268.
    EXPECT_EQ(whole.size(), 268u);
    EXPECT_EQ(whole.find('\n'), std::string::npos);
    // Offsets such as 1, 59, 64 and 100 are not multiples of three, so a three-byte group has
    // bytes on both sides of them. An encoder that padded at the end of each fragment would give
    // another text.
    for (const auto& at : std::vector<std::vector<size_t>>{{1}, {59, 60}, {0, 100, 199}, {3, 64, 128}}) {
        EXPECT_EQ(Encode(MakeFragmented(Split(bytes, at))), whole);
    }
    EXPECT_EQ(Decode(whole), bytes);
}

TEST_F(Base64CodecTest, UnpaddedTextDecodesToTheBytesItCarries) {
    // Seven characters are one full group, giving three bytes, and three characters that give two
    // more; the six below leave two characters, which give one.
    EXPECT_EQ(Decode("Zm9vYmE"), FromText("fooba"));
    EXPECT_EQ(Decode("Zm9vYg"), FromText("foob"));
}

// The decoder writes whole groups, padding included, past the decoded length; growing the result shows
// zeros there, whatever the text or the heap held.
TEST_F(Base64CodecTest, GrowingADecodedBufferShowsZeros) {
    // The last two texts carry bits that belong to no decoded byte: "F" is 5 where "E" is 4, and
    // the extra low bit would land in the byte after the result.
    for (const char* text : {"Zm9vYmE=", "Zm9vYmE", "Zm9vYg==", "Zm9vYmFy", "Zg", "Zm9vYmF=", "Zm9vYh=="}) {
        Buffer2 output;
        ASSERT_EQ(codec_.Base64Decode(text, &output), 0) << text;
        // Copied before the growth below, which changes what the buffer reports as its content.
        const std::vector<uint8_t> decoded = BytesOf(output);
        output.SetSize(output.GetAvailableCapacity());
        std::vector<uint8_t> expected = decoded;
        expected.resize(output.GetTotalSize(), 0);
        EXPECT_EQ(BytesOf(output), expected) << text;
    }
}

TEST_F(Base64CodecTest, TextThatDoesNotDecodeToItsLengthFails) {
    // The expected length follows from the text's length, 3 for four characters and 6 for eight.
    // In "Zm9vY" the fifth character holds only six bits, too few for a byte, so 3 is still
    // expected.
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"Z!9v", "length [0] should equal decodeLength [3], else something went horribly wrong"},
        {"Zm9v!!!!", "should equal decodeLength [6], else something went horribly wrong"},
        {"Zm9vY", "should equal decodeLength [3], else something went horribly wrong"},
    };
    for (const auto& c : cases) {
        Buffer2 output;
        try {
            codec_.Base64Decode(c.text, &output);
            ADD_FAILURE() << c.text;
        } catch (const system::TavrinException& exception) {
            EXPECT_NE(std::string(exception.what()).find(c.message), std::string::npos) << exception.what();
        }
    }
}

// RFC 4648, section 3.3: padding ends the text, at most two characters of it, completing a group of four.
// SDES keys and digest tokens are decoded here, so a misplaced "=" must fail, not decode to zeros.
TEST_F(Base64CodecTest, MisplacedPaddingFails) {
    // The texts break different rules: "QQ==QUJD" goes on after its padding, "Q===" has three
    // characters of it, "QQ=" ends one short of a group, and "QUJD=" begins a group with it.
    for (const char* text : {"====", "=QUJ", "QQ==QUJD", "Q===", "QUJD====", "QQ=", "QQ=A", "QUJD=", "QUJDQQ=", "=",
                             "==", "Q=Q=", "QUJD=QUJ"}) {
        Buffer2 output;
        try {
            codec_.Base64Decode(text, &output);
            ADD_FAILURE() << text << " decoded to [" << ToHex(BytesOf(output)) << "]";
        } catch (const system::TavrinException& exception) {
            EXPECT_NE(std::string(exception.what()).find("misplaced padding"), std::string::npos) << exception.what();
        }
    }
    // Padding where it belongs, and unpadded text, still decode.
    EXPECT_EQ(Decode("QQ=="), FromText("A"));
    EXPECT_EQ(Decode("QUI="), FromText("AB"));
    EXPECT_EQ(Decode("QUJDQQ=="), FromText("ABCA"));
    EXPECT_EQ(Decode("QUJDQQ"), FromText("ABCA"));
}

}  // namespace
}  // namespace crypto
}  // namespace tavrin
