/*
 * Checks the STUN checksum, a CRC-32 combined by XOR with a constant, against known values and
 * against a byte-wise reference. The same bytes are passed as a view of one piece, as a view of a
 * buffer cut into several pieces and as an IBuffer, and the layout must not change the result.
 */
#include "Stun/Parsing/StunChecksumCalculator.h"

#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/BufferUtilities.h"
#include "ProtocolTest/Stun/StunTestBytes.h"

#include <gtest/gtest.h>

#include <boost/crc.hpp>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {
namespace {

using stun::test::Bytes;
using stun::test::FromText;
using stun::test::MakeBuffer2;
using View = memory::Buffer2View<const uint8_t*>;

// The reference: Boost's byte-wise CRC-32 (the IEEE 802.3 and zlib one), XOR "STUN".
uint32_t Reference(const Bytes& bytes) {
    boost::crc_32_type crc;
    crc.process_bytes(bytes.data(), bytes.size());
    return crc.checksum() ^ 0x5354554E;
}

// Leads to the calculator's IBuffer overload, with the bytes passed on through a string that may
// hold zeros.
std::shared_ptr<const memory::IBuffer> AsIBuffer(const Bytes& bytes) {
    const auto factory = std::make_shared<memory::BufferFactory>();
    return memory::BufferUtilities::CreateBufferWithData(factory, std::string(bytes.begin(), bytes.end()));
}

TEST(StunChecksumCalculatorTest, GivesTheCheckValuesOfTheCrc) {
    const StunChecksumCalculator calculator;
    const memory::Buffer2 empty;
    // The CRC-32 of no bytes is 0, so only the XOR constant remains.
    EXPECT_EQ(calculator.CalculateCrc32(View(empty)), 0x5354554Eu);
    const memory::Buffer2 check = MakeBuffer2(FromText("123456789"));
    // The usual check value of "123456789" is CBF43926, and CBF43926 XOR 5354554E is 98A06C68.
    EXPECT_EQ(calculator.CalculateCrc32(View(check)), 0x98A06C68u);
    EXPECT_EQ(calculator.CalculateCrc32(View(check)) ^ 0x5354554E, 0xCBF43926u);
    EXPECT_EQ(calculator.CalculateCrc32(AsIBuffer(FromText("123456789"))), 0x98A06C68u);
}

// Every length around the eight-byte steps and the 16- and 64-byte folds, at every alignment, against
// the byte-wise reference.
TEST(StunChecksumCalculatorTest, MatchesTheByteWiseCrcAtEveryLengthAndAlignment) {
    // The fixed seed gives the same bytes in every run, so a failing length and alignment can be
    // repeated.
    std::mt19937 random(5389);
    const StunChecksumCalculator calculator;
    for (size_t length = 0; length <= 300; ++length) {
        for (size_t alignment = 0; alignment < 8; ++alignment) {
            Bytes bytes(alignment + length);
            for (auto& byte : bytes) {
                byte = static_cast<uint8_t>(random());
            }
            // The bytes before the alignment are left out of the reference, so a view that starts
            // too early gives a different value.
            const Bytes data(bytes.begin() + alignment, bytes.end());
            const memory::Buffer2 whole = MakeBuffer2(bytes);
            EXPECT_EQ(calculator.CalculateCrc32(View(whole, alignment, length)), Reference(data))
                << length << " " << alignment;
        }
    }
}

TEST(StunChecksumCalculatorTest, FragmentsAndSegmentsGiveTheSameValueAsOnePiece) {
    Bytes bytes(67);
    for (size_t i = 0; i < bytes.size(); ++i) {
        // The factor is odd, so no value repeats within the 67 bytes, and pieces taken in the
        // wrong order change the input.
        bytes[i] = static_cast<uint8_t>(i * 37 + 11);
    }
    const uint32_t expected = Reference(bytes);
    const StunChecksumCalculator calculator;
    EXPECT_EQ(calculator.CalculateCrc32(AsIBuffer(bytes)), expected);
    // The numbers are cut positions, not lengths: {7, 8, 66} gives pieces of 7, 1, 58 and 1 bytes.
    const std::vector<std::vector<size_t>> cuts = {{1}, {3, 4}, {2, 19, 20}, {7, 8, 66}, {30}, {1, 2, 3}};
    for (const auto& cut : cuts) {
        const memory::Buffer2 buffer = MakeBuffer2(bytes, cut);
        EXPECT_EQ(calculator.CalculateCrc32(View(buffer)), expected) << cut.size();
    }
}

}  // namespace
}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
