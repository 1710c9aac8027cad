/*
 * Checks three helpers on small inputs worked out by hand: bytes turned into a string, bytes
 * turned into Base64, and bit fields read out of a byte array. Refused input is checked either
 * through the text of the thrown exception or through an empty optional. The bit reader gets its
 * bits from a decoder passed in at construction, so two small decoders defined here drive it: one
 * delivers each bit, the other uses up two bits for each one delivered.
 */
#include "Common/Logging/Logger.h"
#include "Common/Memory/Base64FormatBuffer.h"
#include "Common/Memory/BitReader.h"
#include "Common/Memory/Buffer2View.h"
#include "CommonTest/MemoryTestSupport.h"
#include "Memory/StringBufferUtilities.h"

#include <gtest/gtest.h>

#include <boost/optional/optional_io.hpp>

namespace tavrin {
namespace memory {
namespace test {
namespace {

using Buffers = std::vector<std::shared_ptr<const IBuffer>>;
using ConstView = Buffer2View<const uint8_t*>;

TEST(StringBufferUtilitiesTest, BytesBecomeCharacters) {
    auto factory = MakeFactory();
    EXPECT_EQ(StringBufferUtilities::ToAsciiString(std::shared_ptr<const IBuffer>()), "<null>");
    EXPECT_EQ(StringBufferUtilities::ToAsciiString(std::shared_ptr<const IBuffer>(), 1000), "<null>");
    std::shared_ptr<const IBuffer> five = MakeBuffer(*factory, {'a', 0x00, 0xFF, 'b', 'c'});
    // The explicit length 5 keeps the embedded zero byte, which would otherwise end the string
    // after 'a'. The literal is split after \xFF because b and c are hex digits too and would be
    // read as part of the escape.
    EXPECT_EQ(StringBufferUtilities::ToAsciiString(five, 5), std::string("a\0\xFF"
                                                                         "bc",
                                                                         5));
    EXPECT_EQ(StringBufferUtilities::ToAsciiString(five, 0), "");
    // One character more than the five available throws instead of returning a shortened string.
    EXPECT_NE(ThrownMessage([&] {
                  StringBufferUtilities::ToAsciiString(five, 6);
              }).find("Cannot read beyond end of buffer.  Tried to read [6] characters from buffer of size [5]"),
              std::string::npos);
    auto joined = factory->CreateBuffer(Buffers{MakeBuffer(*factory, {'x', 'y'}), MakeBuffer(*factory, {'z'})});
    EXPECT_EQ(StringBufferUtilities::ToAsciiString(joined), "xyz");
    EXPECT_EQ(StringBufferUtilities::ToAsciiString(joined, 2), "xy");

    // The three characters asked for below cross from the first fragment (2 bytes) into the
    // second.
    Buffer2 buffer = MakeFragmented(factory, {{'h', 'e'}, {'l', 'l', 'o'}});
    EXPECT_EQ(StringBufferUtilities::ToAsciiString(ConstView(buffer)), "hello");
    EXPECT_EQ(StringBufferUtilities::ToAsciiString(ConstView(buffer), 3), "hel");
    // A view of length 0 at the very end of the data is valid and gives an empty string.
    EXPECT_EQ(StringBufferUtilities::ToAsciiString(ConstView(buffer, 5, 0)), "");
    EXPECT_FALSE(ThrownMessage([&] { StringBufferUtilities::ToAsciiString(ConstView(buffer), 6); }).empty());
}

TEST(Base64FormatBufferTest, Rfc4648Vectors) {
    // RFC 4648, section 10.
    const std::pair<std::string, std::string> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    // One buffer serves all the vectors, so each Put has to replace the previous result, not
    // append to it.
    Base64FormatBuffer buffer;
    for (const auto& [input, encoded] : vectors) {
        buffer.Put(reinterpret_cast<const uint8_t*>(input.data()), input.size());
        EXPECT_EQ(std::string(buffer.GetData()), encoded) << input;
        EXPECT_EQ(buffer.GetLength(), encoded.size()) << input;
    }
    // The standard alphabet, not the URL-safe one.
    const uint8_t high[] = {0xFB, 0xFF, 0xBF};
    // The 24 bits split into 111110 111111 111110 111111, that is 62, 63, 62, 63: the two values
    // where the alphabets differ.
    buffer.Put(high, sizeof(high));
    EXPECT_STREQ(buffer.GetData(), "+/+/");
}

TEST(Base64FormatBufferTest, StorageIsReusedAndGrowsOnlyWhenNeeded) {
    Base64FormatBuffer buffer;
    EXPECT_EQ(buffer.GetLength(), 0u);
    // Before the first Put the length reads as 0 but the data throws. A Put of zero bytes, even
    // from a null pointer, counts as set and gives an empty string.
    EXPECT_NE(ThrownMessage([&] { buffer.GetData(); }).find("Buffer is not set"), std::string::npos);
    buffer.Put(nullptr, 0);
    EXPECT_STREQ(buffer.GetData(), "");

    const Bytes bytes = Iota(150);
    buffer.Put(bytes.data(), 100);
    // Each started group of 3 bytes gives 4 characters: 100 bytes make 34 groups and 136
    // characters, 10 bytes make 4 groups and 16, 150 bytes make 50 groups and 200.
    EXPECT_EQ(buffer.GetLength(), 136u);
    const char* first = buffer.GetData();
    buffer.Put(bytes.data(), 10);
    EXPECT_EQ(buffer.GetLength(), 16u);
    EXPECT_EQ(buffer.GetData(), first);
    // Measured up to the terminator, which must move forward to 16 although the storage held 136
    // characters before.
    EXPECT_EQ(std::string(buffer.GetData()).size(), 16u);
    buffer.Put(bytes.data(), 150);
    EXPECT_EQ(buffer.GetLength(), 200u);
    EXPECT_EQ(std::string(buffer.GetData()).size(), 200u);
    EXPECT_FALSE(ThrownMessage([&] { buffer.Put(nullptr, 3); }).empty());
}

// Reads the plain bits, most significant first.
class PlainBitDecoder : public IBitDecoder {
public:
    // The position moves only when a bit is delivered. For 0xC5 (11000101) at position 5 the shift
    // is 7 - 5 = 2, which gives 1.
    int ReadBitOrReturnNegative1(const uint8_t* data, size_t* bitPosition, size_t bitLimit) const override {
        if (*bitPosition >= bitLimit) {
            return -1;
        }
        const size_t position = (*bitPosition)++;
        return (data[position / 8] >> (7 - position % 8)) & 1;
    }
};

// Consumes two bits for every bit it delivers, as a decoder that steps over bytes does.
class SkippingBitDecoder : public PlainBitDecoder {
public:
    // The first bit is thrown away, so a limit of 8 bits yields only four before -1 comes back.
    int ReadBitOrReturnNegative1(const uint8_t* data, size_t* bitPosition, size_t bitLimit) const override {
        PlainBitDecoder::ReadBitOrReturnNegative1(data, bitPosition, bitLimit);
        return PlainBitDecoder::ReadBitOrReturnNegative1(data, bitPosition, bitLimit);
    }
};

TEST(BitReaderTest, ReadsFieldsMostSignificantBitFirst) {
    auto logger = std::make_shared<logging::Logger>("BitReader", boost::none, false);
    const BitReader reader(logger, std::make_shared<PlainBitDecoder>());
    const uint8_t c5[] = {0xC5};
    size_t position = 0;
    // 0xC5 is 110 00101 in bits: the first three give 6 and the other five give 5, ending exactly
    // at the limit of 8.
    EXPECT_EQ(reader.TryReadBits(c5, &position, 8, 3), boost::optional<uint32_t>(6));
    EXPECT_EQ(position, 3u);
    EXPECT_EQ(reader.TryReadBits(c5, &position, 8, 5), boost::optional<uint32_t>(5));
    EXPECT_EQ(position, 8u);
    EXPECT_EQ(reader.TryReadBits(c5, &position, 8, 1), boost::none);
    EXPECT_EQ(position, 8u);

    position = 4;
    // 4 + 5 is past the limit of 8, and the refusal leaves the position at 4, so the next read
    // still gets the low half, 0101.
    EXPECT_EQ(reader.TryReadBits(c5, &position, 8, 5), boost::none);
    EXPECT_EQ(position, 4u);
    EXPECT_EQ(reader.TryReadBits(c5, &position, 8, 4), boost::optional<uint32_t>(5));
    // A count whose sum with the position would wrap is refused, not read.
    position = 4;
    // 4 plus the largest size_t wraps to 3, which would pass a plain comparison with the limit of
    // 8.
    EXPECT_EQ(reader.TryReadBits(c5, &position, 8, ~size_t{0}), boost::none);

    const uint8_t ones[] = {0xFF, 0xFF, 0xFF, 0xFF};
    position = 0;
    EXPECT_EQ(reader.TryReadBits(ones, &position, 32, 32), boost::optional<uint32_t>(4294967295u));
    const uint8_t five[] = {0xAA, 0x12, 0x34, 0x56, 0x78};
    position = 0;
    // With 40 bits going into a 32-bit result, the earliest eight (0xAA) are shifted out and the
    // last 32 remain.
    EXPECT_EQ(reader.TryReadBits(five, &position, 40, 40), boost::optional<uint32_t>(0x12345678u));
}

TEST(BitReaderTest, ZeroCountWarnsAndUnreadableFieldsGiveNothing) {
    auto logger = std::make_shared<logging::Logger>("BitReader", boost::none, false);
    tavrin::test::CapturingLogSink sink;
    const BitReader reader(logger, std::make_shared<PlainBitDecoder>());
    const uint8_t byte[] = {0xFF};
    size_t position = 8;
    // A count of 0 succeeds with the value 0 even at the limit; only the warning tells it from a
    // real read.
    EXPECT_EQ(reader.TryReadBits(byte, &position, 8, 0), boost::optional<uint32_t>(0));
    EXPECT_EQ(position, 8u);
    EXPECT_TRUE(sink.Contains("The value of count param must be greater than zero."));

    const BitReader skipping(logger, std::make_shared<SkippingBitDecoder>());
    position = 0;
    // Six bits fit into eight by count, but the decoder runs dry after four, so failure in the
    // middle of a field must also give nothing.
    EXPECT_EQ(skipping.TryReadBits(byte, &position, 8, 6), boost::none);
}

}  // namespace
}  // namespace test
}  // namespace memory
}  // namespace tavrin
