// The application track's stream-starting handlers over the protocol module's real ones: packets as
// a slave's application track carries them, delivered to the stream of their SSRC.
#include "ApplicationTrackTestDoubles.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Memory/Buffer2IBufferAdapter.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Statistics/PointFactory.h"
#include "Common/Statistics/TimeSeriesRegistry.h"
#include "Common/System/InputDropCounter.h"
#include "Common/Threading/ThreadSafeDispatchingDisposableFactory.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/FragmentedBytes.h"
#include "CommonTest/SettableTimeProvider.h"
#include "CommonTest/ThreadingTestServices.h"
#include "Protocol/Rtp/RtpForwardingPipelineFactory.h"
#include "Protocol/Rtp/StreamStartingMessageHandlersFactory.h"
#include "ProtocolTest/ConnectionStreamRecorders.h"
#include "ProtocolTest/FakeDtlsContextRetriever.h"
#include "ProtocolTest/SdpCodecTestSupport.h"
#include "Webrtc/Master/RtpForwardingPipelineFactoryAdapter.h"
#include "Webrtc/Master/StreamStartingMessageHandlerFactoriesAdapter.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace master {
namespace {

using doubles::Bytes;

constexpr uint32_t kAudioSsrc = 0x11223344;

// Sections without keys: the carried packets arrive as plain RTP and RTCP.
class ClearRetrievers final : public protocol::rtcp::IDtlsContextRetrieverFactory {
public:
    // Ignores the connection and the section and returns a new retriever that is switched off, so
    // the handlers under test take the bytes they are given as unencrypted.
    std::shared_ptr<protocol::crypto::IDtlsContextRetriever> CreateDtlsContextRetriever(
        const std::shared_ptr<const protocol::dtls::IDtlsContextManager>&,
        const std::shared_ptr<protocol::sdp::SdpMedia>&) const override {
        auto retriever = std::make_shared<protocol::test::FakeDtlsContextRetriever>();
        retriever->enabled = false;
        return retriever;
    }
};

class StreamStartingHandlerAdaptersTest : public ::testing::Test {
protected:
    using Services = protocol::rtp::StreamStartingMessageHandlersFactory::Services;

    // Fills the services by position, so the order here has to match the struct's declaration. The
    // statistics managers and helper factories are new on each call, while the buffer factory,
    // clock and logger are the fixture's own.
    Services AllServices() const {
        return Services{
            bufferFactory_,
            clock_,
            std::make_shared<disposable::DisposableFactory>(),
            std::make_shared<statistics::PointFactory>(clock_),
            std::make_shared<ClearRetrievers>(),
            std::make_shared<protocol::rtp::StreamStartingMessageHandlersFactory::RtpOriginStatisticsManager>(),
            std::make_shared<protocol::rtp::StreamStartingMessageHandlersFactory::RtcpOriginStatisticsManager>(),
            logger_};
    }

    // The section offers payload types 111 and 0, so a stream registered with it claims both.
    std::shared_ptr<protocol::sdp::SdpMedia> Media(const std::string& lines) const {
        const auto sdp = sdp_.Read(
            "v=0\no=- 1 1 IN IP4 127.0.0.1\ns=-\nt=0 0\nm=audio 9 RTP/AVPF 111 0\n"
            "a=rtpmap:111 opus/48000/2\na=rtpmap:0 PCMU/8000\n" +
            lines);
        EXPECT_NE(sdp, nullptr) << lines;
        sdps_.push_back(sdp);  // a section holds its description weakly
        return sdp ? sdp->GetSdpMedias().front() : nullptr;
    }

    // Wraps the bytes in the buffer interface that the handlers' data methods take.
    static std::shared_ptr<const memory::IBuffer> Carried(const Bytes& bytes) {
        return std::make_shared<memory::Buffer2IBufferAdapter>(doubles::Buffer2Of(bytes));
    }

    const std::shared_ptr<memory::BufferFactory> bufferFactory_ = std::make_shared<memory::BufferFactory>();
    const std::shared_ptr<tavrin::test::SettableTimeProvider> clock_ =
        std::make_shared<tavrin::test::SettableTimeProvider>();
    const std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("Adapters", 3, false);
    tavrin::test::ThreadingTestServices threading_;
    const std::shared_ptr<statistics::TimeSeriesRegistry> registry_ = std::make_shared<statistics::TimeSeriesRegistry>(
        threading_.dispatcherFactory->CreateCallingThreadDispatcher(), threading_.disposableFactory,
        std::make_shared<const threading::ThreadSafeDispatchingDisposableFactory>(threading_.disposableFactory,
                                                                                  threading_.dispatcherFactory));
    // Its initializer calls AllServices and reads clock_ and registry_. It must stay declared
    // below the members these use, or it would be built from pointers that are not yet set.
    const StreamStartingMessageHandlerFactoriesAdapter factories_{
        protocol::rtp::StreamStartingMessageHandlersFactory::Create(AllServices()),
        std::make_shared<statistics::TimeSeriesBuilderFactory>(clock_, registry_, "slave")};
    protocol::sdp::test::SdpCodecTestSupport sdp_;
    // Mutable because Media is const but has to store what it parsed.
    mutable std::vector<std::shared_ptr<protocol::sdp::Sdp>> sdps_;
};

// Every payload type of the stream's section reaches the stream, its RTP header read off the packet;
// a second stream on the same payload types is refused without a throw.
TEST_F(StreamStartingHandlerAdaptersTest, CarriedRtpReachesTheStreamOfItsPayloadType) {
    const auto handler =
        factories_.CreateStreamStartingRtpMessageHandler(nullptr, nullptr, nullptr, nullptr, nullptr, logger_);
    ASSERT_NE(handler, nullptr);
    const auto stream = Media("a=sendonly\n");
    // The SSRC announced here is the one the packets below carry.
    const auto remote = Media("a=sendonly\na=ssrc:" + std::to_string(kAudioSsrc) + " cname:master\n");
    const auto origin = std::make_shared<protocol::test::RecordingRtpOrigin>(4);
    std::unique_ptr<disposable::IDisposable> registration;
    // The registration handed back keeps the stream attached to the handler; releasing it further
    // down detaches the stream.
    ASSERT_TRUE(handler->TryAddIStream(stream, stream, remote, origin, &registration));
    ASSERT_NE(registration, nullptr);

    // The two packets share an SSRC but differ in payload type, and both must arrive at the one
    // origin.
    handler->HandleRtpData(Carried(doubles::RtpPacket(111, 7, 48000, kAudioSsrc, true)));
    handler->HandleRtpData(Carried(doubles::RtpPacket(0, 8, 48960, kAudioSsrc, false)));
    ASSERT_EQ(origin->payloads.size(), 2u);
    const struct {
        uint8_t payloadType;
        uint16_t sequenceNumber;
        uint32_t timeStamp;
    } expected[] = {{111, 7, 48000}, {0, 8, 48960}};
    for (size_t i = 0; i < 2; ++i) {
        const auto& payload = *origin->payloads[i];
        EXPECT_EQ(payload.GetPayloadInfo().GetRtpInfo().type, expected[i].payloadType) << i;
        EXPECT_EQ(payload.GetRtpSequenceNumber(), expected[i].sequenceNumber) << i;
        // The payload's timestamp type can hold more than the 32 bits an RTP header has, so the
        // comparison is limited to the low 32.
        EXPECT_EQ(payload.GetRtpTimeStamp() & 0xffffffffu, expected[i].timeStamp) << i;
        EXPECT_EQ(payload.GetPayloadIdentifier().GetValue(), kAudioSsrc) << i;
    }

    const auto other = std::make_shared<protocol::test::RecordingRtpOrigin>(5);
    std::unique_ptr<disposable::IDisposable> again;
    // The origin is a different one, but the section is the same, so 111 and 0 are both in use
    // already.
    EXPECT_FALSE(handler->TryAddIStream(stream, stream, remote, other, &again)) << "payload types taken";

    registration.reset();
    // The counter covers the whole process and may hold drops from earlier tests, so the check
    // below uses the difference.
    const uint64_t dropsBefore = tavrin::system::InputDropCounter::CountAll();
    // The payload type was accepted before, so the ended registration is what makes this packet a
    // drop.
    handler->HandleRtpData(Carried(doubles::RtpPacket(111, 9, 49920, kAudioSsrc, false)));
    EXPECT_EQ(origin->payloads.size(), 2u) << "the stream's registration ended";
    EXPECT_EQ(tavrin::system::InputDropCounter::CountAll() - dropsBefore, 1u) << "refused and counted";
}

// Sender reports of a registered SSRC reach its origin once the handler's pipeline is built.
TEST_F(StreamStartingHandlerAdaptersTest, CarriedSenderReportsReachTheOriginOfTheirSsrc) {
    const auto handler = factories_.CreateStreamStartingRtcpSourceMessageHandler(
        nullptr, nullptr, nullptr, std::make_shared<protocol::rtcp::NtpTimeStampConverterCollection>(), nullptr,
        logger_);
    ASSERT_NE(handler, nullptr);
    const auto media = Media("a=sendonly\na=ssrc:" + std::to_string(kAudioSsrc) + " cname:master\n");
    const auto origin = std::make_shared<protocol::test::RecordingRtcpOrigin>(4);
    std::unique_ptr<disposable::IDisposable> registration;
    ASSERT_TRUE(handler->TryAddIStream({kAudioSsrc}, origin, media, &registration));
    {
        // A second registration of the SSRC trips a debug assertion besides returning false. This
        // object expects and counts it, and its scope ends right after the call so that it does
        // not cover assertions from later steps.
        tavrin::test::ExpectedDebugAssertions duplicate;
        std::unique_ptr<disposable::IDisposable> again;
        EXPECT_FALSE(handler->TryAddIStream({kAudioSsrc}, origin, media, &again)) << "the stream is registered";
        EXPECT_EQ(duplicate.Count(), 1u);
    }
    // Closes the adding phase and builds the pipeline. It has to come after the streams are added
    // and before the first packet, and a repeated call returns false.
    ASSERT_TRUE(handler->FinishAddingIStreams());
    EXPECT_FALSE(handler->FinishAddingIStreams()) << "once";

    protocol::rtcp::parsing::SenderInfo info;
    info.ntpTimestamp = 0xe020a2a952a53fc0u;
    info.rtpTimestamp = 90000;
    handler->HandleRtcpData(Carried(doubles::SenderReportCompound(kAudioSsrc, info)));
    // No stream was added for this SSRC. The report is handed in like the first but must not reach
    // the origin, so the recorded list keeps a single entry.
    handler->HandleRtcpData(Carried(doubles::SenderReportCompound(0x55667788, info)));
    EXPECT_EQ(origin->senderReports, std::vector<uint32_t>{kAudioSsrc});
}

// A slave's RTP on to another slave: the payload its receive path made, without fixed header, reaches
// the other slave's encoder as the packet the first slave carried, byte for byte, the received bytes
// shared behind a header block of their own.
TEST_F(StreamStartingHandlerAdaptersTest, ForwardedRtpReachesTheOtherEncoderAsTheCarriedPacket) {
    const auto handler =
        factories_.CreateStreamStartingRtpMessageHandler(nullptr, nullptr, nullptr, nullptr, nullptr, logger_);
    const auto stream = Media("a=sendonly\n");
    const auto remote = Media("a=sendonly\na=ssrc:" + std::to_string(kAudioSsrc) + " cname:master\n");
    const auto origin = std::make_shared<protocol::test::RecordingRtpOrigin>(4);
    std::unique_ptr<disposable::IDisposable> registration;
    ASSERT_TRUE(handler->TryAddIStream(stream, stream, remote, origin, &registration));
    // The second packet sits at the edges of the header fields, with the highest 16-bit sequence
    // number and a timestamp 16 short of the 32-bit wrap. Counters that were widened on receipt
    // must still give back the same bits when the header is written again.
    const std::vector<Bytes> carried = {doubles::RtpPacket(111, 7, 48000, kAudioSsrc, true),
                                        doubles::RtpPacket(0, 0xffff, 0xfffffff0u, kAudioSsrc, false, 3)};
    for (const auto& packet : carried) {
        // The payloads come from the real receive path and are not built by hand, so they have the
        // shape that the forwarding pipeline meets in use.
        handler->HandleRtpData(Carried(packet));
    }
    // An assertion and not an expectation, because the loop at the end indexes both lists by
    // position.
    ASSERT_EQ(origin->payloads.size(), carried.size());

    const RtpForwardingPipelineFactoryAdapter forwarding(
        protocol::rtp::RtpForwardingPipelineFactory::Create({bufferFactory_, logger_}));
    const auto encoder = std::make_shared<protocol::test::RecordingRtpOrigin>(5);
    // The pipeline publishes to the origin given here. The recorder stands in for the other
    // slave's encoder and keeps what it gets.
    const auto pipeline = forwarding.CreateForwardingPipeline(encoder);
    ASSERT_NE(pipeline, nullptr);
    for (const auto& payload : origin->payloads) {
        pipeline->ApplyFilters(payload);
    }
    ASSERT_EQ(encoder->payloads.size(), carried.size());
    for (size_t i = 0; i < carried.size(); ++i) {
        const auto& forwarded = *encoder->payloads[i];
        ASSERT_TRUE(forwarded.HasMediaDataAsBuffer2()) << i;
        // The payloads went in without the fixed header, so equality with the carried packet means
        // that the pipeline rebuilt those bytes from the payload's RTP fields.
        EXPECT_EQ(crypto::test::BytesOf(forwarded.GetBuffer2()), carried[i]) << i;
        // The fixed RTP header takes 12 bytes, which leaves 8 for the extension.
        EXPECT_EQ(forwarded.GetPayloadInfo().GetRtpInfo().headerSize, 20u) << "fixed header and extension, " << i;
        // The new header block becomes fragment 0, so the bytes that were fragment 0 of the
        // received payload are now fragment 1.
        EXPECT_EQ(forwarded.GetBuffer2().GetFragment(1).GetBytes(),
                  origin->payloads[i]->GetBuffer2().GetFragment(0).GetBytes())
            << "the received bytes are not copied, " << i;
    }

    // A payload with its header already is handed on as it is; a control payload is not published.
    pipeline->ApplyFilters(encoder->payloads[0]);
    ASSERT_EQ(encoder->payloads.size(), carried.size() + 1);
    // The pointers are compared: the very same payload object comes out, with no second header in
    // front.
    EXPECT_EQ(encoder->payloads.back(), encoder->payloads[0]);
    // Built with media bytes alone and no RTP details. The pipeline accepts the call, but the
    // encoder's count stays at 3.
    pipeline::PayloadBuilder control;
    pipeline->ApplyFilters(control.WithMediaData(doubles::Buffer2Of({1, 2, 3})).BuildPayload());
    EXPECT_EQ(encoder->payloads.size(), carried.size() + 1);
    EXPECT_THROW(protocol::rtp::RtpForwardingPipelineFactory::Create({bufferFactory_, nullptr}), std::invalid_argument);
}

TEST_F(StreamStartingHandlerAdaptersTest, EveryServiceIsRequired) {
    // The bound matches the number of services. A new service needs a higher bound and a case of
    // its own, because an index without a case falls to the default and removes the logger again.
    for (size_t missing = 0; missing < 8; ++missing) {
        // A complete new set in each round, so that exactly one service is missing when Create is
        // called.
        auto services = AllServices();
        switch (missing) {
            case 0:
                services.bufferFactory.reset();
                break;
            case 1:
                services.timeProvider.reset();
                break;
            case 2:
                services.disposableFactory.reset();
                break;
            case 3:
                services.pointFactory.reset();
                break;
            case 4:
                services.dtlsContextRetrieverFactory.reset();
                break;
            case 5:
                services.rtpOriginStatistics.reset();
                break;
            case 6:
                services.rtcpOriginStatistics.reset();
                break;
            default:
                services.logger.reset();
                break;
        }
        EXPECT_THROW(protocol::rtp::StreamStartingMessageHandlersFactory::Create(services), std::invalid_argument)
            << missing;
    }
}

}  // namespace
}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
