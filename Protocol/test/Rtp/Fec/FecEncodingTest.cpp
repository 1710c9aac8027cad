#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/System/TavrinException.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Protocol/Rtp/Fec/FecUtilities.h"
#include "ProtocolTest/FecTestPackets.h"
#include "Rtp/Fec/FecDecoder.h"
#include "Rtp/Fec/FecHeaderReader.h"
#include "Rtp/Fec/FecMaskArray.h"
#include "Rtp/Fec/FecMessageReader.h"
#include "Rtp/Fec/FecPayloadSetGenerator.h"

#include <gtest/gtest.h>

#include <bitset>
#include <memory>
#include <random>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace fec {
namespace {

using tavrin::protocol::test::FecTestMediaPacket;
using tavrin::protocol::test::MakeFecTestPayload;
using tavrin::protocol::test::MakeReferenceUlpfecPacket;

std::vector<uint8_t> BytesOf(const pipeline::Payload& payload) {
    const memory::Buffer2& data = payload.GetBuffer2();
    std::vector<uint8_t> bytes(data.GetTotalSize());
    memory::Buffer2ViewAccessor::ReadBytes(memory::Buffer2View<const uint8_t*>(data), bytes.data(), 0, bytes.size());
    return bytes;
}

FecTestMediaPacket Media(uint64_t sequenceNumber, size_t size, uint32_t timestamp = 3000) {
    FecTestMediaPacket packet;
    packet.sequenceNumber = sequenceNumber;
    packet.timestamp = timestamp;
    packet.payload.resize(size);
    for (size_t index = 0; index < size; ++index) {
        packet.payload[index] = static_cast<uint8_t>(index * 13 + sequenceNumber);
    }
    return packet;
}

uint32_t FixedSeed() {
    return 424242;
}

class FecEncodingTest : public ::testing::Test {
protected:
    std::shared_ptr<FecPayloadSetGenerator> MakeGenerator(
        RandomIntegerSetGenerator::SeedSource seed = FixedSeed) const {
        return std::make_shared<FecPayloadSetGenerator>(
            std::make_shared<FecPayloadGenerator>(bufferFactory_), bufferFactory_,
            FecMaskArrayFactory(std::move(seed)).CreateFecMaskArray(),
            std::make_shared<FecMessageReader>(std::make_shared<FecHeaderReader>()));
    }

    std::shared_ptr<memory::BufferFactory> bufferFactory_ = std::make_shared<memory::BufferFactory>();
};

// One FEC payload over a whole block is byte for byte what RFC 5109's rules give, written
// independently in the test support.
TEST_F(FecEncodingTest, MatchesTheRfc5109ReferenceEncoding) {
    struct Case {
        const char* name;
        std::vector<FecTestMediaPacket> block;
        bool longMask;
    };
    FecTestMediaPacket withExtension = Media(65535, 60, 0xfffffff0u);
    withExtension.extension = {0xbe, 0xde, 0x00, 0x02, 0x10, 0xaa, 0x21, 0xbb, 0xcc, 0x00, 0x00, 0x00};
    withExtension.marker = true;
    withExtension.padding = true;
    withExtension.csrcCount = 2;
    std::vector<FecTestMediaPacket> seventeen;
    for (uint64_t number = 300; number < 317; ++number) {
        seventeen.push_back(Media(number, 10 + number % 7));
    }
    const Case cases[] = {
        {"one packet", {Media(7, 33)}, false},
        {"100 and 60 bytes: length recovery 88", {Media(10, 100), Media(11, 60)}, false},
        {"three packets across the wrap, extension, marker, padding, CSRCs",
         {Media(65533, 20), Media(65534, 0), withExtension},
         false},
        {"17 numbers take the long mask", seventeen, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::shared_ptr<pipeline::Payload>> payloads;
        for (const auto& packet : c.block) {
            payloads.push_back(MakeFecTestPayload(packet));
        }
        FecPayloadSetGenerator::FecPayloads fec;
        MakeGenerator()->BuildFecPayloads(payloads, 116, 117, 1, 1, 0, &fec);
        ASSERT_EQ(fec.size(), 1u);
        const FecTestMediaPacket& last = c.block.back();
        const FecTestMediaPacket reference = MakeReferenceUlpfecPacket(
            c.block, c.block.front().sequenceNumber, last.sequenceNumber + 1, 116, 117, c.longMask, last.extension);
        EXPECT_EQ(BytesOf(*fec[0]), reference.MediaData());
        EXPECT_EQ(fec[0]->GetSequenceNumber(), last.sequenceNumber + 1);
        EXPECT_EQ(fec[0]->GetPayloadInfo().GetRtpInfo().type, 116);
        EXPECT_EQ(fec[0]->GetPayloadInfo().GetRtpInfo().extensionHeaderSize, last.extension.size());
        EXPECT_EQ(fec[0]->GetMarker(), pipeline::MediaMarker::kNone);
        EXPECT_EQ(fec[0]->GetRtpTimeStamp(), last.timestamp);
        EXPECT_TRUE(FecUtilities::IsFecPacket(*fec[0], 116, 117));
    }
}

TEST_F(FecEncodingTest, MasksPutEveryPacketInExactlyDensityFecPayloads) {
    struct Case {
        const char* name;
        std::vector<uint64_t> sequenceNumbers;
        size_t count;
        size_t density;
        bool generated;
    };
    std::vector<uint64_t> full;
    for (uint64_t number = 1000; number < 1048; ++number) {
        full.push_back(number);
    }
    std::vector<uint64_t> tooWide = full;
    tooWide.push_back(1048);
    const Case cases[] = {
        {"density equals count: all masks equal", {10, 11, 12, 13}, 3, 3, true},
        {"density 1", {10, 11, 12, 13, 14, 15}, 4, 1, true},
        {"gap at 102", {100, 101, 103}, 5, 2, true},
        {"duplicates counted once", {3, 4, 5, 5}, 2, 1, true},
        {"span 48", full, 8, 2, true},
        {"span 49", tooWide, 8, 2, false},
        {"density 0", {1, 2}, 2, 0, false},
        {"fewer FEC payloads than the density", {1, 2}, 2, 3, false},
        {"more than 48 FEC payloads", {1, 2}, 49, 1, false},
    };
    const auto masks = FecMaskArrayFactory(FixedSeed).CreateFecMaskArray();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FecMaskArray::Masks result{77};
        const tavrin::test::ExpectedDebugAssertions expected;
        ASSERT_EQ(masks->TryGenerate(c.sequenceNumbers.data(), c.sequenceNumbers.size(), c.count, c.density, &result),
                  c.generated);
        EXPECT_EQ(expected.Count(), c.generated ? 0u : 1u);
        if (!c.generated) {
            EXPECT_EQ(result.size(), 1u);
            continue;
        }
        ASSERT_EQ(result.size(), c.count);
        const uint64_t first = c.sequenceNumbers.front();
        uint64_t listed = 0;
        for (const uint64_t number : c.sequenceNumbers) {
            listed |= (uint64_t{1} << 63) >> (number - first);
        }
        for (uint64_t bit = 0; bit < 64; ++bit) {
            size_t holders = 0;
            for (const FecLevel0HeaderMask mask : result) {
                holders += (mask >> (63 - bit)) & 1;
            }
            EXPECT_EQ(holders, (listed >> (63 - bit) & 1) != 0 ? c.density : 0u) << "bit of offset " << bit;
        }
        if (c.density == c.count) {
            EXPECT_EQ(std::count(result.begin(), result.end(), result[0]), static_cast<long>(c.count));
        }
    }
}

TEST_F(FecEncodingTest, MaskStreamsFollowTheirSeed) {
    const std::vector<uint64_t> numbers = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    auto draw = [&](const std::shared_ptr<FecMaskArray>& array) {
        FecMaskArray::Masks masks;
        EXPECT_TRUE(array->TryGenerate(numbers.data(), numbers.size(), 6, 2, &masks));
        return std::vector<uint64_t>(masks.begin(), masks.end());
    };
    const auto first = FecMaskArrayFactory(FixedSeed).CreateFecMaskArray();
    const auto second = FecMaskArrayFactory(FixedSeed).CreateFecMaskArray();
    const auto other = FecMaskArrayFactory([] { return 7u; }).CreateFecMaskArray();
    const std::vector<uint64_t> a = draw(first);
    EXPECT_EQ(a, draw(second));
    EXPECT_NE(a, draw(other));
    EXPECT_NE(a, draw(first));  // one continuing stream
}

TEST_F(FecEncodingTest, NumbersFecPayloadsWithoutGapsBehindABlockWithAHole) {
    std::vector<std::shared_ptr<pipeline::Payload>> payloads;
    for (uint64_t number = 1009; number >= 1000; --number) {  // any order
        if (number != 1004) {
            payloads.push_back(MakeFecTestPayload(Media(number, 50, static_cast<uint32_t>(number * 10))));
        }
    }
    const auto order = payloads;
    FecPayloadSetGenerator::FecPayloads fec;
    MakeGenerator()->BuildFecPayloads(payloads, 116, 117, 4, 1, 0, &fec);
    EXPECT_EQ(payloads, order);
    std::vector<uint64_t> numbers;
    uint64_t covered = 0;
    const FecMessageReader reader(std::make_shared<FecHeaderReader>());
    for (const auto& payload : fec) {
        numbers.push_back(payload->GetSequenceNumber());
        EXPECT_EQ(payload->GetRtpTimeStamp(), 10090u);
        FecMessage message;
        ASSERT_TRUE(reader.TryRead(*payload, &message));
        EXPECT_EQ(message.header.rolloverSequenceNumberBase, 1000u);
        EXPECT_FALSE(message.header.HasLongMask());
        covered |= message.header.mask;
    }
    // A mask that drew nothing yields no payload and uses up no number.
    std::vector<uint64_t> expected;
    for (uint64_t index = 0; index < numbers.size(); ++index) {
        expected.push_back(1010 + index);
    }
    EXPECT_EQ(numbers, expected);
    EXPECT_EQ(covered, 0xf7c0000000000000ull);  // 1000..1009 without 1004
}

TEST_F(FecEncodingTest, RefusesBlocksItCannotProtect) {
    struct Case {
        const char* name;
        std::vector<uint64_t> numbers;
        uint64_t count;
        uint64_t density;
        size_t warnings;
    };
    const Case cases[] = {
        {"empty block", {}, 1, 1, 2},
        {"span 49", {100, 148}, 1, 1, 1},
        {"two payloads of one number", {100, 100}, 1, 1, 1},
        {"density 0", {100}, 1, 0, 1},
        {"count below the density", {100}, 1, 2, 0},
        {"more than 48 FEC payloads", {100}, 49, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::shared_ptr<pipeline::Payload>> payloads;
        for (const uint64_t number : c.numbers) {
            payloads.push_back(MakeFecTestPayload(Media(number, 10)));
        }
        const tavrin::test::ExpectedDebugAssertions expected;
        FecPayloadSetGenerator::FecPayloads fec;
        MakeGenerator()->BuildFecPayloads(payloads, 116, 117, c.count, c.density, 0, &fec);
        EXPECT_TRUE(fec.empty());
        EXPECT_EQ(expected.Count(), c.warnings);
    }
}

// What the encoder makes, the decoder repairs: random blocks, random FEC counts and densities, any
// single loss.
TEST_F(FecEncodingTest, DecoderRecoversAnySingleLossFromEncodedBlocks) {
    std::mt19937 random(7);
    const auto generator = MakeGenerator([&random] { return static_cast<uint32_t>(random()); });
    for (int round = 0; round < 200; ++round) {
        const size_t blockSize = 1 + random() % 48;
        const uint64_t base = 65536 - random() % 64;
        std::vector<FecTestMediaPacket> block;
        std::vector<std::shared_ptr<pipeline::Payload>> payloads;
        for (size_t index = 0; index < blockSize; ++index) {
            FecTestMediaPacket packet = Media(base + index, random() % 1400, static_cast<uint32_t>(random()));
            packet.marker = random() % 3 == 0;
            block.push_back(packet);
            payloads.push_back(MakeFecTestPayload(packet));
        }
        const uint64_t count = 1 + random() % 6;
        const uint64_t density = 1 + random() % count;
        FecPayloadSetGenerator::FecPayloads fec;
        generator->BuildFecPayloads(payloads, 116, 117, count, density, 0, &fec);
        ASSERT_FALSE(fec.empty());
        const size_t lost = random() % blockSize;
        SCOPED_TRACE(::testing::Message() << "round " << round << " block " << blockSize << " lost " << lost);

        std::vector<std::shared_ptr<pipeline::Payload>> out;
        const auto decoder = std::make_shared<FecDecoder>(
            116, 117, FecDecoder::kDefaultMaxHoldSize,
            std::make_shared<FecPayloadWithAssociatePayloadsFactory>(
                std::make_shared<FecMessageReader>(std::make_shared<FecHeaderReader>())),
            std::make_shared<FecBasedPacketRecovery>(std::make_shared<PayloadRecoveryCacheBuilder>(bufferFactory_)),
            std::make_shared<RecoveredPayloadPostProcessor>(), FecDecoder::kDefaultPendingFecPayloadCapacity,
            std::make_shared<logging::Logger>("FecEncodingTest", boost::none, false));
        const pipeline::MediaSinkHandler2<FecDecoder::Flow> sink(
            [&out](const std::shared_ptr<pipeline::Payload>& payload) { out.push_back(payload); });
        for (size_t index = 0; index < blockSize; ++index) {
            if (index != lost) {
                decoder->ApplyFilter(payloads[index], sink);
            }
        }
        for (const auto& payload : fec) {
            decoder->ApplyFilter(payload, sink);
        }
        std::vector<std::shared_ptr<pipeline::Payload>> rebuilt;
        for (const auto& payload : out) {
            if (payload->GetSequenceNumber() == block[lost].sequenceNumber) {
                rebuilt.push_back(payload);
            }
        }
        ASSERT_EQ(rebuilt.size(), 1u);
        EXPECT_EQ(BytesOf(*rebuilt[0]), block[lost].MediaData());
        EXPECT_EQ(static_cast<uint32_t>(rebuilt[0]->GetRtpTimeStamp()), block[lost].timestamp);
        EXPECT_EQ(rebuilt[0]->GetMarker() == pipeline::MediaMarker::kLastPacketInFrame, block[lost].marker);
    }
}

}  // namespace
}  // namespace fec
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
