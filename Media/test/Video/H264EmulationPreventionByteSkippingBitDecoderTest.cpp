/*
 * Runs the decoder that leaves out the 0x03 byte which H.264 places after two zero bytes, first
 * through a BitReader that reads whole bytes and then by asking the decoder for single bits. In
 * both cases the caller holds a bit position into the escaped data, so a skipped byte moves that
 * position on although it yields nothing.
 */
#include "Media/Video/H264EmulationPreventionByteSkippingBitDecoder.h"

#include "Common/Memory/BitReader.h"

#include "Common/Logging/Logger.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tavrin {
namespace media {
namespace video {
namespace {

// Every byte that the decoder yields, read eight bits at a time until it runs out.
std::vector<uint8_t> ReadBytes(const std::vector<uint8_t>& data) {
    const memory::BitReader reader(std::make_shared<logging::Logger>("Test", boost::none, false),
                                   std::make_shared<H264EmulationPreventionByteSkippingBitDecoder>());
    std::vector<uint8_t> bytes;
    size_t position = 0;
    // Both the limit and the position count escaped bits. For 00 00 03 the loop ends after two
    // bytes, although the position then stands at 16 of 24, because the remaining byte is one to
    // skip.
    while (const auto value = reader.TryReadBits(data.data(), &position, data.size() * 8, 8)) {
        bytes.push_back(static_cast<uint8_t>(*value));
    }
    return bytes;
}

TEST(H264EmulationPreventionByteSkippingBitDecoderTest, StepsOverTheThreeAfterTwoZeroBytesOnly) {
    struct Case {
        std::vector<uint8_t> escaped;
        std::vector<uint8_t> plain;
    };
    const Case cases[] = {
        {{0x00, 0x00, 0x03, 0x01}, {0x00, 0x00, 0x01}},
        {{0x00, 0x00, 0x03, 0x00, 0x00, 0x03, 0x02}, {0x00, 0x00, 0x00, 0x00, 0x02}},
        {{0x00, 0x00, 0x03, 0x03}, {0x00, 0x00, 0x03}},
        {{0x00, 0x03, 0x00, 0x03}, {0x00, 0x03, 0x00, 0x03}},
        {{0x03, 0x00, 0x00}, {0x03, 0x00, 0x00}},
        {{0x00, 0x00, 0x03}, {0x00, 0x00}},
        {{0x67, 0x42, 0x00, 0x1e}, {0x67, 0x42, 0x00, 0x1e}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadBytes(c.escaped), c.plain) << testing::PrintToString(c.escaped);
    }
}

TEST(H264EmulationPreventionByteSkippingBitDecoderTest, ReadsSingleBitsAcrossASkippedByte) {
    const std::vector<uint8_t> data = {0x00, 0x00, 0x03, 0x80};
    const H264EmulationPreventionByteSkippingBitDecoder decoder;
    // Bit 16 is the first bit of the 0x03, so the read jumps to bit 24, returns the top bit of
    // 0x80 and leaves the position at 25.
    size_t position = 16;
    EXPECT_EQ(decoder.ReadBitOrReturnNegative1(data.data(), &position, data.size() * 8), 1);
    EXPECT_EQ(position, 25u);
    EXPECT_EQ(decoder.ReadBitOrReturnNegative1(data.data(), &position, data.size() * 8), 0);
    // A read at the end returns -1 and must leave the position where it was.
    size_t end = 32;
    EXPECT_EQ(decoder.ReadBitOrReturnNegative1(data.data(), &end, data.size() * 8), -1);
    EXPECT_EQ(end, 32u);
}

}  // namespace
}  // namespace video
}  // namespace media
}  // namespace tavrin
