// The receive pipeline's jitter stages: announcements of the measured jitter to the stages behind
// the statistics, and the smart jitter buffer when the parameter set asks for it.
#include "Common/Disposable/DisposableFactory.h"
#include "Common/Event/EventHandlerFactory.h"
#include "CommonTest/ManualTimerFactory.h"
#include "CommonTest/SettableTimeProvider.h"
#include "Pipeline/Control/ControlPayloadInfo.h"
#include "ProtocolTest/FakeDtlsContextRetriever.h"
#include "ProtocolTest/RtpTestPacket.h"
#include "ProtocolTest/SdpCodecTestSupport.h"
#include "ProtocolTest/SrtpTestKeys.h"
#include "ProtocolTest/Stun/IceUdpTestSocket.h"
#include "Rtp/Parsing/RtpMessageReaderFactory.h"
#include "Rtp/RtpKeyDerivationCalculatorFactory.h"
#include "Rtp/RtpMessageHandler.h"
#include "Rtp/RtpStreamSourceFactory.h"
#include "Rtp/RtpStreamSourcePipelineParameters.h"
#include "Rtp/RtpStreamSourcePipelineParametersFactoryClient.h"

#include <gtest/gtest.h>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace {

using std::chrono::milliseconds;
using tavrin::protocol::test::RtpTestPacket;

// Written both into the SDP's ssrc line and into each test packet, so that the packets belong to
// the registered stream.
constexpr uint32_t kRtpReceiveJitterStagesSsrc = 0x2a3b4c5d;

// The origin that the handler publishes to. It keeps the RTP payloads in order of arrival, so the
// tests can tell a packet that was let through from one still held; NACKs and new-frame notices
// are dropped.
class PublishedPayloads : public IRtpMessageSourceWithFeedback {
public:
    void Print(std::ostream* stream) const override { *stream << "PublishedPayloads"; }
    void PublishRtpMessage(const std::shared_ptr<pipeline::Payload>& payload) override { payloads.push_back(payload); }
    void PublishNack(const Nack&) override {}
    void PublishNewFrame(const NewFrame&) override {}
    StreamIdentifier GetIdentifier() const override { return StreamIdentifier(21); }
    std::vector<std::shared_ptr<pipeline::Payload>> payloads;
};

// Everything that reaches the end of the pipeline, control payloads included.
class TailRecorder final : public pipeline::IPayloadFilter2<RtpMessageHandler::Flow> {
public:
    void Print(std::ostream* stream) const override { *stream << "TailRecorder"; }
    void ApplyFilter(const std::shared_ptr<pipeline::Payload>& payload,
                     const pipeline::MediaSinkHandler2<RtpMessageHandler::Flow>& sink) override {
        // Recorded before the sink runs, so the list keeps the order in which payloads reached
        // this filter, whatever the sink does with them.
        payloads.push_back(payload);
        // A filter hands a payload on by calling the sink. Without this call the packets would
        // stop here and the origin's counts would stay at zero.
        sink(payload);
    }
    std::vector<std::shared_ptr<pipeline::Payload>> payloads;
};

// The client set with the smart jitter buffer switched on and its delays open from 0 ms.
class JitterBufferParameters final : public IRtpStreamSourcePipelineParameters {
public:
    explicit JitterBufferParameters(const std::shared_ptr<sdp::SdpMedia>& media) : base_(media) {}
    sdp::Interval GetInitialRetransmitTimeout() const override { return base_.GetInitialRetransmitTimeout(); }
    sdp::Interval GetRetryRetransmitTimeout() const override { return base_.GetRetryRetransmitTimeout(); }
    uint64_t GetMaxRetransmitRequestsPerPacket() const override { return base_.GetMaxRetransmitRequestsPerPacket(); }
    uint64_t GetMaxPendingRetransmitRequests() const override { return base_.GetMaxPendingRetransmitRequests(); }
    sdp::Interval GetMaxRetransmitPayloadAge() const override { return base_.GetMaxRetransmitPayloadAge(); }
    uint32_t GetClockRate() const override { return base_.GetClockRate(); }
    // This and the minimum delay are the two values that differ from the client's set; the other
    // getters forward to base_.
    bool IsSmartJitterBufferEnabled() const override { return true; }
    double GetTargetTransitDelayAverageAlpha() const override { return base_.GetTargetTransitDelayAverageAlpha(); }
    milliseconds GetTargetTransitDelayAverageInterval() const override {
        return base_.GetTargetTransitDelayAverageInterval();
    }
    double GetTargetTransitDelayMinimumAlpha() const override { return base_.GetTargetTransitDelayMinimumAlpha(); }
    double GetTargetTransitDelayJitterMultiplier() const override {
        return base_.GetTargetTransitDelayJitterMultiplier();
    }
    milliseconds GetTargetTransitDelayMinimumUpdateInterval() const override {
        return base_.GetTargetTransitDelayMinimumUpdateInterval();
    }
    milliseconds GetTargetTransitDelayMinimumChangeForUpdate() const override {
        return base_.GetTargetTransitDelayMinimumChangeForUpdate();
    }
    // With the minimum at 0, the hold measured in the jitter buffer test follows from the transit
    // of the first packet and not from a lower bound.
    milliseconds GetSmartJitterBufferMinimumDelayDuration() const override { return milliseconds(0); }
    milliseconds GetSmartJitterBufferMaximumDelayDuration() const override {
        return base_.GetSmartJitterBufferMaximumDelayDuration();
    }

private:
    const RtpStreamSourcePipelineParameters base_;
};

class JitterBufferParametersFactory final : public IRtpStreamSourcePipelineParametersFactory {
public:
    std::shared_ptr<const IRtpStreamSourcePipelineParameters> CreateFromSdp(
        const std::shared_ptr<sdp::SdpMedia>& media) const override {
        return std::make_shared<JitterBufferParameters>(media);
    }
};

// Runs a real RtpMessageHandler on a clock and timers that move only when told to. Start has to
// come before Receive, because handler_ is null until then. Payloads pass tail_ first and origin_
// after it, so comparing the two lists shows what was added for the pipeline's own use.
class RtpReceiveJitterStagesTest : public ::testing::Test {
protected:
    // Builds a new handler with one registered PCMU stream. It may be called again within a test:
    // the clock, the timers, tail_ and origin_ stay the same objects, while handler_ and
    // registration_ are replaced.
    void Start(const std::shared_ptr<const IRtpStreamSourcePipelineParametersFactory>& parameters,
               bool announceJitter) {
        RtpStreamSourceFactory::JitterCollaborators collaborators;
        // Without announcements the control packet factory is left out of the collaborators; the
        // statistics ones below are set in both cases.
        if (announceJitter) {
            collaborators.controlPacketFactory =
                std::make_shared<pipeline::ControlPacketFactory>(bufferFactory_, payloadFactory_, clock_);
        }
        collaborators.eventHandlerFactory = eventHandlerFactory_;
        collaborators.pointFactory = std::make_shared<statistics::PointFactory>(clock_);
        collaborators.rollingExtremumFactory = std::make_shared<math::RollingExtremumFactory>();
        const auto factory = std::make_shared<RtpStreamSourceFactory>(
            bufferFactory_, payloadFactory_, clock_,
            std::make_shared<RtpKeychainFactory>(std::make_shared<RtpKeyDerivationCalculatorFactory>(bufferFactory_)),
            std::make_shared<RtpStreamSourceFactory::StatisticsManager>(), parameters, collaborators, logger_);
        handler_ = std::make_shared<RtpMessageHandler>(
            std::make_shared<RtpBufferToPipelinePayloadConverter>(
                std::make_shared<parsing::RtpHeaderReader>(), readers_.CreateRtpReader(),
                std::make_shared<RtpMessageToPipelinePayloadConverter>(clock_), bufferFactory_),
            timers_, factory, bufferFactory_, std::make_shared<disposable::DisposableFactory>(), eventHandlerFactory_,
            std::vector<std::shared_ptr<pipeline::IPayloadFilter2<RtpMessageHandler::Flow>>>{tail_}, logger_);
        const auto retriever = std::make_shared<tavrin::protocol::test::FakeDtlsContextRetriever>();
        // DTLS is switched off because Receive feeds plain RTP packets with no SRTP protection.
        retriever->enabled = false;
        handler_->SetDtlsContextRetriever(retriever);
        const auto sdp = sdpSupport_.Read(
            "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\nm=audio 9 RTP/AVP 0\r\nc=IN IP4 0.0.0.0\r\n"
            "a=rtpmap:0 PCMU/8000\r\na=ssrc:" +
            std::to_string(kRtpReceiveJitterStagesSsrc) + " cname:a\r\n");
        // A failed ASSERT leaves only this function, not the calling test, which would then go on
        // with a handler that has no stream.
        ASSERT_NE(sdp, nullptr);
        const auto media = sdp->GetSdpMedias().front();
        // The same section is passed for all three descriptions. The returned object is kept in
        // registration_ for as long as the stream is to stay registered.
        registration_ = handler_->AddIStream(media, media, media, origin_);
    }

    // A PCMU packet of 20 ms media (160 samples per packet) that arrives `transit` after its media time.
    void Receive(uint16_t index, milliseconds transit) {
        auto packet = RtpTestPacket::Make(index, kRtpReceiveJitterStagesSsrc, 160);
        // Clears the marker bit and sets payload type 0, which is PCMU in the SDP above.
        packet[1] = 0;
        // At 8000 Hz, 160 ticks are 20 ms, so the media time in the header runs in step with the
        // 20 ms per index used for the arrival below.
        const uint32_t timestamp = 160u * index;
        for (int at = 0; at < 4; ++at) {
            // Bytes 4 to 7 of the RTP header hold the timestamp, highest byte first: the shifts
            // are 24, 16, 8 and 0.
            packet[4 + at] = static_cast<uint8_t>(timestamp >> (24 - 8 * at));
        }
        const auto arrival = start_ + milliseconds(20 * index) + transit;
        // Moves the clock by the difference to its present time, which may be negative: index 51
        // with 40 ms transit arrives at 1060 ms and index 52 with 10 ms at 1050 ms, a step of -10
        // ms. The timers do not move here; only Wait advances them.
        clock_->Advance(arrival - clock_->GetSteadyClockTimePoint().time_since_epoch());
        handler_->HandleMessage(tavrin::protocol::test::BufferOf(packet), socket_, addressPair_);
    }

    // Time passes for the pipeline's clock and its timers alike.
    void Wait(milliseconds duration) {
        // The clock goes first, so that a timer callback fired by the next line already reads the
        // new time.
        clock_->Advance(duration);
        timers_->AdvanceBy(duration);
    }

    // The jitter values the tail saw announced, in milliseconds.
    std::vector<int64_t> Announced() const {
        std::vector<int64_t> values;
        for (const auto& payload : tail_->payloads) {
            // The media type is tested first, so the control info is read only from control
            // payloads. The cast further down cuts fractions of a millisecond off.
            if (payload->GetMediaType() == pipeline::MediaType::kControl &&
                payload->GetPayloadInfo().GetControlInfo().GetControlPayloadType() ==
                    pipeline::control::ControlPayloadType::kJitterUpdate) {
                values.push_back(std::chrono::duration_cast<milliseconds>(
                                     payload->GetPayloadInfo().GetControlInfo().GetDurationValue())
                                     .count());
            }
        }
        return values;
    }

    sdp::test::SdpCodecTestSupport sdpSupport_;
    // Media time zero for Receive. 1000 s is 1000000000 in microseconds, the same number clock_ is
    // built with.
    std::chrono::microseconds start_{std::chrono::seconds(1000)};
    const std::shared_ptr<tavrin::test::SettableTimeProvider> clock_ =
        std::make_shared<tavrin::test::SettableTimeProvider>(1000000000);
    const std::shared_ptr<tavrin::test::ManualTimerFactory> timers_ =
        std::make_shared<tavrin::test::ManualTimerFactory>();
    const std::shared_ptr<memory::BufferFactory> bufferFactory_ = std::make_shared<memory::BufferFactory>();
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_ =
        std::make_shared<pipeline::PayloadFactory>();
    const std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory_ =
        std::make_shared<event::EventHandlerFactory>(std::make_shared<disposable::DisposableFactory>());
    const parsing::RtpMessageReaderFactory readers_;
    const std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("RTP", boost::none, false);
    const std::shared_ptr<TailRecorder> tail_ = std::make_shared<TailRecorder>();
    const std::shared_ptr<PublishedPayloads> origin_ = std::make_shared<PublishedPayloads>();
    const std::shared_ptr<stun::test::IceUdpTestSocket> socket_ = std::make_shared<stun::test::IceUdpTestSocket>();
    const std::shared_ptr<network::SenderReceiverSocketAddressPair> addressPair_ =
        std::make_shared<network::SenderReceiverSocketAddressPair>(socket_->GetLocalEndpoint(),
                                                                   socket_->GetLocalEndpoint());
    std::shared_ptr<RtpMessageHandler> handler_;
    // Declared after handler_ and therefore destroyed before it, the same order in which the
    // jitter buffer test resets the two by hand.
    std::unique_ptr<disposable::IDisposable> registration_;
};

// A steady stream, then one with 30 ms swings: the rising jitter is announced, at most every
// 500 ms of arrival time, and each announcement goes on right in front of the packet that noticed it.
TEST_F(RtpReceiveJitterStagesTest, JitterChangesAreAnnouncedAtMostEveryHalfSecond) {
    Start(std::make_shared<RtpStreamSourcePipelineParametersFactoryClient>(), true);
    for (uint16_t index = 0; index < 50; ++index) {
        // A constant transit of 40 ms means no packet deviates from the one before it, so the
        // jitter stays 0 however large the transit is.
        Receive(index, milliseconds(40));
    }
    EXPECT_EQ(Announced(), std::vector<int64_t>{0}) << "no jitter on a steady stream, announced once";
    for (uint16_t index = 50; index < 150; ++index) {
        // Even packets take 10 ms and odd ones 40 ms, so neighbours differ by 30 ms. The 100
        // packets span 2000 ms of media time.
        Receive(index, milliseconds(index % 2 == 0 ? 10 : 40));
    }
    const auto announced = Announced();
    ASSERT_GE(announced.size(), 3u);
    // At most six: the announcement of 0 from the steady part, four for 2000 ms at one per 500 ms,
    // and one more for where the intervals happen to begin.
    ASSERT_LE(announced.size(), 1u + 2000 / 500 + 1);
    for (size_t index = 1; index < announced.size(); ++index) {
        EXPECT_GT(announced[index], announced[index - 1]) << "the jitter estimate climbs toward 30 ms";
    }
    // Each announcement stands right in front of an RTP packet; none is published to the origin.
    for (size_t index = 0; index < tail_->payloads.size(); ++index) {
        if (tail_->payloads[index]->GetMediaType() == pipeline::MediaType::kControl) {
            // Guards the access to the next element, and also fails if an announcement came last
            // with no packet behind it.
            ASSERT_LT(index + 1, tail_->payloads.size());
            EXPECT_EQ(tail_->payloads[index + 1]->GetMediaType(), pipeline::MediaType::kRtp);
        }
    }
    // 50 steady and 100 swinging packets. The announcements seen at the tail are not counted here,
    // which shows that they stop before the origin.
    EXPECT_EQ(origin_->payloads.size(), 150u);
}

TEST_F(RtpReceiveJitterStagesTest, WithoutAControlPacketFactoryNothingIsAnnounced) {
    Start(std::make_shared<RtpStreamSourcePipelineParametersFactoryClient>(), false);
    for (uint16_t index = 0; index < 60; ++index) {
        // The same swings that cause announcements in the test before, so the empty list below is
        // due to the absent factory and not to a quiet stream.
        Receive(index, milliseconds(index % 2 == 0 ? 10 : 40));
    }
    EXPECT_TRUE(Announced().empty());
    // Exactly the 60 packets received: no control payload of another kind is added either.
    EXPECT_EQ(tail_->payloads.size(), 60u);
}

// With the jitter buffer on, a packet that arrives early against the target transit delay waits
// on the timer factory's timer; with the client's sets nothing is ever held.
TEST_F(RtpReceiveJitterStagesTest, TheJitterBufferHoldsEarlyPacketsWhenTheParametersAskForIt) {
    struct Row {
        const char* name;
        std::shared_ptr<const IRtpStreamSourcePipelineParametersFactory> parameters;
        bool holds;
    };
    const Row rows[] = {
        {"jitter buffer on", std::make_shared<JitterBufferParametersFactory>(), true},
        {"client sets", std::make_shared<RtpStreamSourcePipelineParametersFactoryClient>(), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Both recorders outlive the handler of a row, so they are emptied before the next one
        // counts from zero.
        tail_->payloads.clear();
        origin_->payloads.clear();
        // Moves media time zero to 1 s after the present clock time. With the old start the second
        // row's packets would be dated before the time the first row has already reached.
        start_ = clock_->GetSteadyClockTimePoint().time_since_epoch() + std::chrono::seconds(1);
        Start(row.parameters, true);
        Receive(0, milliseconds(80));  // sets the first target: 80 ms after the media time
        ASSERT_EQ(origin_->payloads.size(), 1u);
        // Index 5 has media time 100 ms and arrives at 110 ms. Under a target of 80 ms it is due
        // at 180 ms, hence 70 ms of waiting.
        Receive(5, milliseconds(10));  // 70 ms early against that target
        EXPECT_EQ(origin_->payloads.size(), row.holds ? 1u : 2u);
        // The clock now stands at 179 ms, one short of the due time, so a held packet must still
        // be held. The 2 ms that follow take it to 181 ms.
        Wait(milliseconds(69));
        EXPECT_EQ(origin_->payloads.size(), row.holds ? 1u : 2u);
        Wait(milliseconds(2));
        EXPECT_EQ(origin_->payloads.size(), 2u) << "released at its media time plus the target";
        // The registration goes before the handler that issued it, and both go before the next
        // row's Start makes new ones.
        registration_.reset();
        handler_.reset();
    }
}

}  // namespace
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
