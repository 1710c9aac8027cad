// The RTCP subsystem's own heads under the builder's head factory: a sent stream's sender report
// leaves with the stream's media SSRC as its sender and the leg's counted packets, as tshark reads
// it off the (fake) socket.
#include "Common/Environment/TimeProvider.h"
#include "Common/Statistics/TimeSeriesRegistry.h"
#include "Common/Threading/ThreadSafeDispatchingDisposableFactory.h"
#include "Common/Time/NtpTimeStampConverterFactory.h"
#include "CommonTest/ExternalProcess.h"
#include "CommonTest/FakeApplicationStatus.h"
#include "CommonTest/FragmentedBytes.h"
#include "CommonTest/HostCapability.h"
#include "MediaStreamBuilderFixture.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderReportPacketBuilder.h"
#include "ProtocolTest/FakeDtlsContextRetriever.h"
#include "ProtocolTest/TsharkFields.h"
#include "Webrtc/RtcpDestinationPipelineHeadCreator.h"
#include "Webrtc/RtcpDestinationPipelineHeadFactory.h"

#include <gtest/gtest.h>

namespace tavrin {
namespace webrtc {
namespace test {
namespace {

using Filter = protocol::rtcp::IRtcpDestinationSubscriptionPipelineHeadInitialization::Filter;
using Flow = const std::shared_ptr<pipeline::Payload>&;

class PassingFilter final : public Filter {
public:
    void Print(std::ostream* stream) const override { *stream << "PassingFilter[]"; }
    void ApplyFilter(Flow payload, const pipeline::MediaSinkHandler2<Flow>& sink) override { sink(payload); }
};

// The socket: keeps the bytes of what reaches it.
class CapturingFilter final : public Filter {
public:
    void Print(std::ostream* stream) const override { *stream << "CapturingFilter[]"; }
    void ApplyFilter(Flow payload, const pipeline::MediaSinkHandler2<Flow>& sink) override {
        sent.push_back(tavrin::crypto::test::BytesOf(payload->GetBuffer2()));
        sink(payload);
    }
    std::vector<std::vector<uint8_t>> sent;
};

// Builds the head's pipelines at once, in the clear, ending in the capturing socket.
class ImmediateInitialization final : public protocol::rtcp::IRtcpDestinationSubscriptionPipelineHeadInitialization {
public:
    ImmediateInitialization(std::shared_ptr<threading::IDispatcher> dispatcher, std::shared_ptr<Filter> socket)
        : dispatcher_(std::move(dispatcher)), socket_(std::move(socket)) {}
    void Print(std::ostream* stream) const override { *stream << "ImmediateInitialization[]"; }
    void InitializeSubscriptionPipelineHead(
        const std::shared_ptr<protocol::rtcp::IRtcpDestinationSubscription>& destination,
        const std::shared_ptr<protocol::rtcp::IRtcpSourceSubscription>& source,
        const PipelineInitializationCallback& callback) override {
        auto retriever = std::make_shared<protocol::test::FakeDtlsContextRetriever>();
        retriever->enabled = false;
        callback(destination, source, retriever, dispatcher_, std::make_shared<PassingFilter>(), {}, {socket_});
    }

private:
    const std::shared_ptr<threading::IDispatcher> dispatcher_;
    const std::shared_ptr<Filter> socket_;
};

TEST(RtcpDestinationPipelineHeadCreatorTest, ASentStreamsSenderReportCarriesItsMediaSsrcAndCounts) {
    MediaStreamBuilderFixture f;
    const auto clock = std::make_shared<environment::TimeProvider>();
    const auto registry = std::make_shared<statistics::TimeSeriesRegistry>(
        f.threading.dispatcherFactory->CreateCallingThreadDispatcher(), f.threading.disposableFactory,
        std::make_shared<const threading::ThreadSafeDispatchingDisposableFactory>(f.threading.disposableFactory,
                                                                                  f.threading.dispatcherFactory));
    protocol::rtcp::RtcpPipelineHeadFactory::Services services{
        std::make_shared<memory::BufferFactory>(),
        clock,
        f.threading.futureFactory,
        f.threading.disposableFactory,
        f.threading.eventHandlerFactory,
        std::make_shared<tavrin::test::FakeApplicationStatus>(),
        std::make_shared<statistics::PointFactory>(clock),
        std::make_shared<statistics::TimeSeriesBuilderFactory>(clock, registry, ""),
        std::make_shared<protocol::rtcp::RtcpPipelineHeadFactory::RtpOriginStatisticsManager>(),
        std::make_shared<protocol::rtcp::RtcpPipelineHeadFactory::RtpSubscriptionStatisticsManager>(),
        std::make_shared<protocol::rtcp::RtcpPipelineHeadFactory::RtcpOriginStatisticsManager>(),
        std::make_shared<protocol::rtcp::RtcpPipelineHeadFactory::RtcpSubscriptionStatisticsManager>(),
        f.streams.logger};
    const RtcpDestinationPipelineHeadFactory factory(
        std::make_shared<RtcpDestinationPipelineHeadCreator>(protocol::rtcp::RtcpPipelineHeadFactory::Create(services)),
        f.threadDispatchedStreamManager, std::make_shared<StreamAdapterFactory>(), [] { return 9u; }, f.streams.logger,
        protocol::bitrate::BitRateControlsType{});

    const auto local =
        f.streams.Read(StreamTestServices::SessionLines() + SectionText({"video", "sendonly", {11, 22}}))
            ->GetSdpMedias()
            .front();
    const auto remote = f.streams.Read(StreamTestServices::SessionLines() + SectionText({"video", "recvonly", {33}}))
                            ->GetSdpMedias()
                            .front();
    const auto origin = f.streams.streamManager->CreateStream(f.Description({{"video", "", {11, 22}}}));
    const auto subscription = origin->CreateStreamSubscription(boost::none, boost::none, boost::none, boost::none);
    const auto socket = std::make_shared<CapturingFilter>();
    const auto head = factory.CreateRtcpPipelineHead(
        local, local, remote, std::make_shared<ImmediateInitialization>(f.dispatcher, socket), subscription,
        time::NtpTimeStampConverterFactory::CreateNtpTimeStampConverter(),
        std::make_shared<protocol::rtp::RtpStatisticsKeyLookup>(), nullptr, nullptr, f.streams.logger);
    ASSERT_NE(head, nullptr);
    ASSERT_EQ(head->GetInitializationFuture()->WaitFor(std::chrono::seconds(5)), threading::FutureStatus::Ready);
    EXPECT_EQ(head->GetStreamIdentifier(), subscription->GetStreamId());

    std::shared_ptr<protocol::rtp::RtpStatistics> sentStatistics;
    ASSERT_TRUE(services.rtpSubscriptionStatistics->TryGetStatistics(
        protocol::rtp::StatisticsType::Outgoing,
        protocol::rtp::RtpSubscriptionStatisticsLookupKey{subscription->GetStreamSubscriptionId(),
                                                          protocol::rtp::parsing::RtpSsrc(11)},
        &sentStatistics));
    protocol::rtp::RtpStatisticsRecord record;
    record.packetCount = 42;
    record.octetCount = 42000;
    record.lastMediaTimeStamp = clock->GetSteadyClockTimePoint().time_since_epoch().count();
    record.lastLocalTimeStamp = record.lastMediaTimeStamp;
    sentStatistics->SetStatisticsRecord(record);
    // The stream's own report, from its source, becomes the leg's.
    protocol::rtcp::parsing::SenderInfo info;
    info.ntpTimestamp = 0xe1b77700051eb851u;
    info.rtpTimestamp = 90000;
    origin->PublishSenderReport(
        protocol::rtcp::parsing::RtcpSenderReportPacketBuilder().WithSenderSsrc({11}).WithSenderInfo(info).Build());
    ASSERT_EQ(socket->sent.size(), 1u);

    if (tavrin::test::ExternalProcess::Run({"tshark", "--version"}).exitCode != 0) {
        TAVRIN_SKIP_WITHOUT_HOST_CAPABILITY("tshark is not installed");
    }
    const auto result = protocol::test::DissectFields(socket->sent, 5005, {"udp.port==5005,rtcp"},
                                                      {"rtcp.pt", "rtcp.senderssrc", "rtcp.sender.packetcount",
                                                       "rtcp.sender.octetcount", "rtcp.sdes.text", "_ws.malformed"});
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_EQ(result.lines, std::vector<std::string>{"200,202|0x0000000b|42|42000|builder-test|"});
}

}  // namespace
}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
