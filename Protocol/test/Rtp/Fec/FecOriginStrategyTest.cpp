#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadContainer.h"
#include "Protocol/Rtp/Fec/FecUtilities.h"
#include "ProtocolTest/FecTestPackets.h"
#include "Rtp/Fec/FecDecoder.h"
#include "Rtp/Fec/FecEncoder.h"
#include "Rtp/Fec/FecEncodingStrategyForCreatingFecPacketsAtStreamOrigin.h"
#include "Rtp/Fec/FecHeaderReader.h"
#include "Rtp/Fec/FecMessageReader.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace fec {
namespace {

using Shared = const std::shared_ptr<pipeline::Payload>&;
using tavrin::protocol::test::FecTestMediaPacket;
using tavrin::protocol::test::MakeFecTestPayload;

template <typename T>
std::shared_ptr<FecEncodingStrategyForCreatingFecPacketsAtStreamOrigin<T>> MakeStrategy(double ratio = 0.2,
                                                                                        uint64_t minimumPayloads = 10,
                                                                                        uint64_t minimumFrames = 2) {
    const auto bufferFactory = std::make_shared<memory::BufferFactory>();
    return std::make_shared<FecEncodingStrategyForCreatingFecPacketsAtStreamOrigin<T>>(
        116, 117, std::make_shared<PayloadSetForFecEncoding>(minimumPayloads, minimumFrames),
        std::make_shared<FecPayloadSetGenerator>(
            std::make_shared<FecPayloadGenerator>(bufferFactory), bufferFactory,
            FecMaskArrayFactory([] { return 99u; }).CreateFecMaskArray(),
            std::make_shared<FecMessageReader>(std::make_shared<FecHeaderReader>())),
        std::make_shared<SequenceNumberUpdater>(),
        std::make_shared<FecEncodingAtStreamOriginParameterManager>(ratio, minimumPayloads, minimumFrames),
        std::make_shared<logging::Logger>("FecOriginStrategyTest", boost::none, false));
}

// Frames of `frameSize` packets from `first`, the last of each frame marked.
FecTestMediaPacket Packet(uint64_t sequenceNumber, uint64_t first, size_t frameSize) {
    FecTestMediaPacket packet;
    packet.sequenceNumber = sequenceNumber;
    packet.timestamp = static_cast<uint32_t>((sequenceNumber - first) / frameSize * 3000);
    packet.marker = (sequenceNumber - first) % frameSize == frameSize - 1;
    packet.payload.assign(100 + sequenceNumber % 50, static_cast<uint8_t>(sequenceNumber));
    return packet;
}

class FecOriginStrategyTest : public ::testing::Test {
protected:
    void Feed(const std::shared_ptr<pipeline::Payload>& payload) { encoder_->ApplyFilter(payload, sink_); }

    std::vector<uint64_t> Numbers(bool fec) const {
        std::vector<uint64_t> numbers;
        for (const auto& payload : out_) {
            if (FecUtilities::IsFecPacket(*payload, 116, 117) == fec) {
                numbers.push_back(payload->GetSequenceNumber());
            }
        }
        return numbers;
    }

    std::shared_ptr<FecEncoder<Shared>> encoder_ = std::make_shared<FecEncoder<Shared>>(MakeStrategy<Shared>());
    std::vector<std::shared_ptr<pipeline::Payload>> out_;
    pipeline::MediaSinkHandler2<Shared> sink_{
        [this](const std::shared_ptr<pipeline::Payload>& payload) { out_.push_back(payload); }};
};

TEST(FecOriginSizingTest, FecPayloadsAndDensityPerBlockSize) {
    struct Case {
        size_t first;
        size_t last;
        uint64_t fec;
        uint64_t density;
    };
    const Case cases[] = {{1, 5, 1, 1},   {6, 10, 2, 1},  {11, 15, 3, 1}, {16, 20, 4, 2}, {21, 25, 5, 2},
                          {26, 30, 6, 2}, {31, 35, 7, 2}, {36, 40, 8, 2}, {41, 45, 9, 3}, {46, 48, 10, 3}};
    using Strategy = FecEncodingStrategyForCreatingFecPacketsAtStreamOrigin<Shared>;
    for (const Case& c : cases) {
        for (size_t size = c.first; size <= c.last; ++size) {
            const uint64_t fec = Strategy::NumberOfFecPayloads(size, 0.2);
            EXPECT_EQ(fec, c.fec) << size;
            EXPECT_EQ(Strategy::FecMaskDensity(fec), c.density) << size;
        }
    }
    EXPECT_EQ(Strategy::NumberOfFecPayloads(10, 0), 0u);
    // Ratios from a description are held to (0, 1]: at most one FEC payload per media payload.
    EXPECT_EQ(FecEncodingAtStreamOriginParameterManager(7.5, 1, 1).redundancyRatio, 1.0);
    EXPECT_EQ(FecEncodingAtStreamOriginParameterManager(-1, 1, 1).redundancyRatio, 0.0);
    EXPECT_EQ(FecEncodingAtStreamOriginParameterManager(std::nan(""), 1, 1).redundancyRatio, 0.0);
    EXPECT_EQ(FecEncodingAtStreamOriginParameterManager(1.0 / 0.0, 1, 1).redundancyRatio, 1.0);
}

TEST_F(FecOriginStrategyTest, InsertsFecBehindEverySecondFrameAndRenumbersWithoutGaps) {
    for (uint64_t number = 100; number < 120; ++number) {
        Feed(MakeFecTestPayload(Packet(number, 100, 5)));
    }
    std::vector<uint64_t> all;
    for (const auto& payload : out_) {
        all.push_back(payload->GetSequenceNumber());
    }
    std::vector<uint64_t> expected;
    for (uint64_t number = 100; number < 124; ++number) {
        expected.push_back(number);
    }
    EXPECT_EQ(all, expected);
    EXPECT_EQ(Numbers(true), (std::vector<uint64_t>{110, 111, 122, 123}));
    // FEC payloads carry the block's base as sent and the last packet's time stamp.
    const FecMessageReader reader(std::make_shared<FecHeaderReader>());
    FecMessage message;
    ASSERT_TRUE(reader.TryRead(*out_[22], &message));
    EXPECT_EQ(message.header.rolloverSequenceNumberBase, 112u);
    EXPECT_EQ(out_[22]->GetRtpTimeStamp(), out_[21]->GetRtpTimeStamp());
}

// End to end: what the origin sends, a receiver's decoder repairs, whichever single packet of a block
// the network loses.
TEST_F(FecOriginStrategyTest, AReceiverRepairsAnySingleLossOfEachBlock) {
    std::vector<FecTestMediaPacket> sent;
    for (uint64_t number = 65500; number < 65500 + 400; ++number) {
        const FecTestMediaPacket packet = Packet(number, 65500, 4);
        sent.push_back(packet);
        Feed(MakeFecTestPayload(packet));
    }
    const auto bufferFactory = std::make_shared<memory::BufferFactory>();
    const auto decoder = std::make_shared<FecDecoder>(
        116, 117, FecDecoder::kDefaultMaxHoldSize,
        std::make_shared<FecPayloadWithAssociatePayloadsFactory>(
            std::make_shared<FecMessageReader>(std::make_shared<FecHeaderReader>())),
        std::make_shared<FecBasedPacketRecovery>(std::make_shared<PayloadRecoveryCacheBuilder>(bufferFactory)),
        std::make_shared<RecoveredPayloadPostProcessor>(), FecDecoder::kDefaultPendingFecPayloadCapacity,
        std::make_shared<logging::Logger>("FecOriginStrategyTest", boost::none, false));
    std::vector<std::shared_ptr<pipeline::Payload>> received;
    const pipeline::MediaSinkHandler2<Shared> sink(
        [&received](const std::shared_ptr<pipeline::Payload>& payload) { received.push_back(payload); });
    // Lose one media packet between every two FEC insertions, each time at another place.
    size_t sinceFec = 0;
    size_t blocks = 0;
    std::vector<uint64_t> lost;
    for (const auto& payload : out_) {
        if (FecUtilities::IsFecPacket(*payload, 116, 117)) {
            blocks += sinceFec > 0 ? 1 : 0;
            sinceFec = 0;
        } else if (sinceFec++ == blocks % 8) {
            lost.push_back(payload->GetSequenceNumber());
            continue;
        }
        decoder->ApplyFilter(payload, sink);
    }
    ASSERT_GT(lost.size(), 30u);
    for (const uint64_t number : lost) {
        const auto found = std::find_if(received.begin(), received.end(), [number](const auto& payload) {
            return payload->GetSequenceNumber() == number;
        });
        ASSERT_NE(found, received.end()) << number;
        const auto original = std::find_if(
            out_.begin(), out_.end(), [number](const auto& payload) { return payload->GetSequenceNumber() == number; });
        EXPECT_EQ((*found)->GetBuffer2().GetTotalSize(), (*original)->GetBuffer2().GetTotalSize());
        EXPECT_EQ((*found)->GetMarker(), (*original)->GetMarker());
        EXPECT_EQ(static_cast<uint32_t>((*found)->GetRtpTimeStamp()),
                  static_cast<uint32_t>((*original)->GetRtpTimeStamp()));
    }
}

TEST_F(FecOriginStrategyTest, AKeyFrameFirstProtectsWhatIsHeld) {
    for (uint64_t number = 10; number < 13; ++number) {
        FecTestMediaPacket packet = Packet(number, 10, 10);  // no frame end yet
        Feed(MakeFecTestPayload(packet));
    }
    FecTestMediaPacket keyFrame = Packet(13, 13, 10);
    auto payload = MakeFecTestPayload(keyFrame);
    pipeline::PayloadBuilder builder(payload);
    builder.WithFragMarker(6);
    Feed(builder.BuildPayload());
    EXPECT_EQ(Numbers(false), (std::vector<uint64_t>{10, 11, 12, 14}));
    EXPECT_EQ(Numbers(true), (std::vector<uint64_t>{13}));
    EXPECT_TRUE(FecUtilities::IsFecPacket(*out_[3], 116, 117));  // before the key-frame packet

    // The very first payload of a stream forces nothing.
    out_.clear();
    encoder_ = std::make_shared<FecEncoder<Shared>>(MakeStrategy<Shared>());
    Feed(builder.BuildPayload());
    EXPECT_EQ(out_.size(), 1u);
}

TEST_F(FecOriginStrategyTest, DropsFecGivenToItAndWarnsWhenNothingCanBeMade) {
    {
        const tavrin::test::ExpectedDebugAssertions expected;
        Feed(MakeFecTestPayload(tavrin::protocol::test::MakeReferenceUlpfecPacket({Packet(1, 1, 1)}, 1, 2)));
        EXPECT_TRUE(out_.empty());
        EXPECT_EQ(expected.Count(), 1u);
    }
    encoder_ = std::make_shared<FecEncoder<Shared>>(MakeStrategy<Shared>(0.0));
    const tavrin::test::ExpectedDebugAssertions expected;
    for (uint64_t number = 0; number < 20; ++number) {
        Feed(MakeFecTestPayload(Packet(number, 0, 5)));
    }
    EXPECT_TRUE(Numbers(true).empty());
    EXPECT_EQ(Numbers(false).back(), 19u);  // numbering unchanged
    EXPECT_GT(expected.Count(), 0u);
}

TEST(FecOriginStrategyContainerTest, KeepsTheAssemblyLinePayloadAndSendsFecInContainersOfTheirOwn) {
    const auto strategy = MakeStrategy<pipeline::PayloadContainer&&>(0.2, 1, 1);
    const auto encoder = std::make_shared<FecEncoder<pipeline::PayloadContainer&&>>(strategy);
    std::vector<pipeline::PayloadContainer> out;
    const pipeline::MediaSinkHandler2<pipeline::PayloadContainer&&> sink(
        [&out](pipeline::PayloadContainer&& container) { out.push_back(std::move(container)); });
    const auto assembly = pipeline::PayloadBuilder().WithMediaType(pipeline::MediaType::kControl).BuildPayload();
    for (uint64_t number = 50; number < 52; ++number) {
        encoder->ApplyFilter(pipeline::PayloadContainer(MakeFecTestPayload(Packet(number, 50, 1)), assembly), sink);
    }
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0].payload->GetSequenceNumber(), 50u);
    EXPECT_EQ(out[0].assemblyLinePayload.value_or(nullptr), assembly);
    EXPECT_TRUE(FecUtilities::IsFecPacket(*out[1].payload, 116, 117));
    EXPECT_FALSE(out[1].assemblyLinePayload.has_value());
    EXPECT_EQ(out[2].payload->GetSequenceNumber(), 52u);  // renumbered behind the FEC payload
    EXPECT_EQ(out[2].assemblyLinePayload.value_or(nullptr), assembly);
    EXPECT_EQ(out[3].payload->GetSequenceNumber(), 53u);
}

}  // namespace
}  // namespace fec
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
