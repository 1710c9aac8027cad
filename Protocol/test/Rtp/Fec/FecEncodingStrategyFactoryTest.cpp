#include "Common/Disposable/DisposableFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/PayloadContainer.h"
#include "Protocol/Rtp/Fec/FecUtilities.h"
#include "Protocol/Sdp/Sdp.h"
#include "Protocol/Sdp/SdpMedia.h"
#include "Protocol/Sdp/SdpObjectFactory.h"
#include "ProtocolTest/FecTestPackets.h"
#include "Rtp/Fec/FecEncodingStrategyFactory.h"
#include "Rtp/Fec/FecHeaderReader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace fec {
namespace {

using tavrin::protocol::test::FecTestMediaPacket;
using tavrin::protocol::test::MakeFecTestPayload;

std::shared_ptr<pipeline::Payload> FrameOf(uint64_t sequenceNumber) {
    FecTestMediaPacket packet;
    packet.sequenceNumber = sequenceNumber;
    packet.timestamp = static_cast<uint32_t>(sequenceNumber * 3000);
    packet.marker = true;
    packet.payload.assign(30, static_cast<uint8_t>(sequenceNumber));
    return MakeFecTestPayload(packet);
}

class FecEncodingStrategyFactoryTest : public ::testing::Test {
protected:
    std::shared_ptr<sdp::SdpMedia> Section(const std::string& mediaLines) {
        static const auto disposableFactory = std::make_shared<disposable::DisposableFactory>();
        static const sdp::SdpObjectFactory factory(
            std::make_shared<const sdp::SdpBuilderFactory>(disposableFactory),
            std::make_shared<const sdp::SdpMediaBuilderFactory>(disposableFactory),
            std::make_shared<const sdp::SdpLineFactory>(),
            std::make_shared<logging::Logger>("FecFactoryTest", boost::none, false));
        const std::string text =
            "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\nm=video 9 UDP/TLS/RTP/SAVPF 96 116 117\r\n"
            "c=IN IP4 0.0.0.0\r\na=rtpmap:96 VP8/90000\r\na=rtpmap:116 red/90000\r\na=rtpmap:117 ulpfec/90000\r\n" +
            mediaLines;
        EXPECT_TRUE(factory.GetStringReaderWriter()->TryFromString(text, &sdp_));
        return sdp_->GetSdpMedias().at(0);
    }

    // Which outputs are FEC, for one frame per payload.
    std::vector<bool> FecPattern(const std::shared_ptr<IFecEncodingStrategy<pipeline::PayloadContainer&&>>& strategy,
                                 uint64_t frames) const {
        std::vector<bool> pattern;
        const pipeline::MediaSinkHandler2<pipeline::PayloadContainer&&> sink(
            [&pattern](pipeline::PayloadContainer&& container) {
                pattern.push_back(FecUtilities::IsFecPacket(*container.payload, 116, 117));
            });
        for (uint64_t number = 1; number <= frames; ++number) {
            strategy->AddPayload(pipeline::PayloadContainer(FrameOf(number)), sink);
        }
        return pattern;
    }

    std::shared_ptr<memory::BufferFactory> bufferFactory_ = std::make_shared<memory::BufferFactory>();
    std::shared_ptr<const FecMessageReader> reader_ =
        std::make_shared<FecMessageReader>(std::make_shared<FecHeaderReader>());
    FecEncodingStrategyFactory factory_{bufferFactory_,
                                        reader_,
                                        std::make_shared<FecPayloadGenerator>(bufferFactory_),
                                        std::make_shared<FecPayloadWithAssociatePayloadsFactory>(reader_),
                                        std::make_shared<FecMaskArrayFactory>([] { return 11u; }),
                                        std::make_shared<logging::Logger>("FecFactoryTest", boost::none, false)};
    std::shared_ptr<sdp::Sdp> sdp_;
};

TEST_F(FecEncodingStrategyFactoryTest, OriginTuningComesFromTheSectionWithDefaults) {
    // Defaults: two frames make a block of two, one FEC payload (0.2 x 2 rounded up).
    EXPECT_EQ(
        FecPattern(factory_.CreateFecEncodingStrategyForCreatingFecPacketsAtStreamOrigin(Section(""), 116, 117), 4),
        (std::vector<bool>{false, false, true, false, false, true}));
    // Three payloads or 100 frames, one FEC payload per media payload.
    const auto tuned = factory_.CreateFecEncodingStrategyForCreatingFecPacketsAtStreamOrigin(
        Section("a=x-fec-redundancy-ratio:1.0\r\na=x-fec-minimum-payloads-to-encode:3\r\n"
                "a=x-fec-minimum-frames-to-encode:100\r\n"),
        116, 117);
    EXPECT_EQ(FecPattern(tuned, 3), (std::vector<bool>{false, false, false, true, true, true}));
}

TEST_F(FecEncodingStrategyFactoryTest, OriginStrategiesCanShareOneRenumbering) {
    using Shared = FecEncodingStrategyFactory::SharedKind;
    const auto updater = std::make_shared<SequenceNumberUpdater>();
    const auto first =
        factory_.CreateFecEncodingStrategyForCreatingFecPacketsAtStreamOrigin(0.2, 1, 1, 116, 117, updater);
    const auto second =
        factory_.CreateFecEncodingStrategyForCreatingFecPacketsAtStreamOrigin(0.2, 100, 100, 116, 117, updater);
    std::vector<uint64_t> numbers;
    const pipeline::MediaSinkHandler2<Shared> sink([&numbers](const std::shared_ptr<pipeline::Payload>& payload) {
        numbers.push_back(payload->GetSequenceNumber());
    });
    first->AddPayload(FrameOf(1), sink);   // 1, then its FEC payload as 2
    second->AddPayload(FrameOf(2), sink);  // renumbered behind it: 3
    EXPECT_EQ(numbers, (std::vector<uint64_t>{1, 2, 3}));
    const auto own = factory_.CreateFecEncodingStrategyForCreatingFecPacketsAtStreamOrigin(0.2, 100, 100, 116, 117);
    own->AddPayload(FrameOf(2), sink);
    EXPECT_EQ(numbers.back(), 2u);
    EXPECT_NE(factory_.CreateFecEncodingStrategyForUpdatingExistingFecPackets(116, 117), nullptr);
}

}  // namespace
}  // namespace fec
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
