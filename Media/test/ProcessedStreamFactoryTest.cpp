/*
 * Checks what the processed stream factory builds, by running it against real streams,
 * descriptions and payloads. One fixture leaves most collaborators null and looks at what
 * construction alone creates; the one derived from it supplies those needed for SDP changes,
 * filters, redirections and bit rate control. Filters are tried by passing payloads to ApplyFilter
 * with a sink that records, stream functions by publishing into an origin and watching the far
 * end. Many tests also follow ownership: they keep weak pointers to what the factory made and
 * expect them to expire once the owning stream is closed or dropped.
 */
#include "Media/ProcessedStreamFactory.h"

#include "Common/Event/EventHandlerFactory.h"
#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Threading/DispatcherFactory.h"
#include "Common/Threading/ThreadsafeDispatcher.h"
#include "Media/Audio/AacAudioDecoder.h"
#include "Media/Audio/AacAudioEncoder.h"
#include "Media/Audio/AudioInfoGeneratingFilter.h"
#include "Media/Audio/AudioSampleSizeFilter.h"
#include "Media/Audio/OpusAudioDecoder.h"
#include "Media/Audio/OpusAudioEncoder.h"
#include "Media/IMediaSource.h"
#include "Media/IRenderDevice.h"
#include "Media/NullRenderDevice.h"
#include "Media/ProcessedStreamException.h"
#include "Pipeline/ControlPacketFactory.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadFactory.h"
#include "Pipeline/PayloadPipelineFactory2.h"
#include "Pipeline/PayloadRewriter.h"
#include "Pipeline/PayloadWithSinkFactory.h"
#include "Pipeline/Rtp/RtpPayloadInfo.h"
#include "Pipeline/Threading/ProducerConsumerThreadFilterBuilderFactory.h"
#include "Pipeline/Video/VideoPayloadInfo.h"
#include "Protocol/BitRate/CompositeBitRateControllerEventHandler.h"
#include "Protocol/Rtcp/BitRateLimitationMonitorBitRateControllerEventHandler.h"
#include "Protocol/Rtcp/BitRateLimitationMonitorFactory.h"
#include "Protocol/Rtcp/IBitRateControllerFactory.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderReportPacketBuilder.h"
#include "Protocol/Sdp/SdpAccessHelper.h"
#include "Protocol/Sdp/SdpStringReaderWriter.h"
#include "Webrtc/IStreamOrigin.h"
#include "Webrtc/IStreamSubscription.h"
#include "Webrtc/StreamFactory.h"
#include "Webrtc/ThreadDispatchedStreamFactory.h"
#include "Webrtc/ThreadDispatchedStreamManager.h"

#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/SettableTimeProvider.h"
#include "CommonTest/ThreadingTestServices.h"
#include "WebrtcTest/StreamTestServices.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace tavrin {
namespace media {
namespace {

// Makes real dispatchers and records how producer-consumer dispatchers were asked for and which were
// made thread-safe.
class RecordingDispatcherFactory final : public threading::DispatcherFactory {
public:
    // The made dispatcher is kept with its arguments so that it can be compared with the one later
    // passed to EnsureThreadSafety.
    struct ProducerConsumerRequest {
        size_t capacity;
        std::string name;
        threading::ProducerConsumerOverflowPolicy policy;
        bool alwaysQueue;
        std::shared_ptr<threading::IDispatcher> made;
    };

    using threading::DispatcherFactory::DispatcherFactory;

    // The real factory still does the work, so the object under test gets a dispatcher that runs.
    // Only the arguments and the result are noted on the way.
    std::shared_ptr<threading::IDispatcher> CreateProducerConsumerBasedDispatcher(
        size_t capacity, const std::string& name, threading::ProducerConsumerOverflowPolicy policy,
        bool alwaysQueue) const override {
        auto made = DispatcherFactory::CreateProducerConsumerBasedDispatcher(capacity, name, policy, alwaysQueue);
        requests.push_back({capacity, name, policy, alwaysQueue, made});
        return made;
    }

    // Notes the dispatcher passed in together with the wrapper made for it. Overriding one
    // overload hides the others of the base class by the rules of C++, so the using declaration
    // below brings them back.
    std::shared_ptr<threading::ThreadsafeDispatcher> EnsureThreadSafety(
        const std::shared_ptr<threading::IDispatcher>& dispatcher) const override {
        auto made = DispatcherFactory::EnsureThreadSafety(dispatcher);
        madeThreadSafe.emplace_back(dispatcher, made);
        return made;
    }
    using threading::DispatcherFactory::EnsureThreadSafety;

    // The overridden methods are const, so both records have to be mutable. They have no lock,
    // which means dispatchers should be asked for on the test's thread only.
    mutable std::vector<ProducerConsumerRequest> requests;
    mutable std::vector<std::pair<std::shared_ptr<threading::IDispatcher>, std::shared_ptr<threading::IDispatcher>>>
        madeThreadSafe;
};

class ProcessedStreamFactoryTest : public ::testing::Test {
protected:
    // Nearly every collaborator is null here. That is enough for the constructor and for the two
    // getters used on these instances; functions that need streams or SDP belong with MakeWithSdp.
    std::shared_ptr<ProcessedStreamFactory> Make() const {
        return std::make_shared<ProcessedStreamFactory>(
            nullptr, nullptr, dispatcherFactory_, nullptr, services_.disposableFactory, nullptr, nullptr, nullptr,
            nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
            services_.threadFactory, nullptr, nullptr, nullptr, nullptr, nullptr);
    }

    tavrin::test::ThreadingTestServices services_;
    // Built from the factories in services_, so it has to stay declared below that member.
    std::shared_ptr<RecordingDispatcherFactory> dispatcherFactory_ =
        std::make_shared<RecordingDispatcherFactory>(services_.threadFactory, services_.producerConsumerThreadFactory,
                                                     services_.futureFactory, services_.disposableFactory);
};

TEST_F(ProcessedStreamFactoryTest, EachInstanceMakesItsOwnThreadSafeMultiBitRateStreamPipelineDispatcher) {
    const auto first = Make();
    const auto second = Make();

    // Two instances lead to two requests and two wrappers, so the factory neither shares a
    // dispatcher between instances nor makes more than one for each.
    ASSERT_EQ(dispatcherFactory_->requests.size(), 2u);
    ASSERT_EQ(dispatcherFactory_->madeThreadSafe.size(), 2u);
    const std::shared_ptr<ProcessedStreamFactory> instances[] = {first, second};
    for (size_t index = 0; index < 2; ++index) {
        SCOPED_TRACE(index);
        // first was made before second, so the position in the record matches the position in
        // instances.
        const auto& request = dispatcherFactory_->requests[index];
        EXPECT_EQ(request.capacity, 1000u);
        EXPECT_EQ(request.name, "IDispatcher_MultiBitRateStreamPipeline");
        EXPECT_EQ(request.policy, threading::ProducerConsumerOverflowPolicy::DropEarliest);
        EXPECT_FALSE(request.alwaysQueue);
        // This and the next check follow the dispatcher through: the one requested is the one
        // wrapped, and the wrapper is what the factory hands out. Returning the unwrapped one
        // would fail here.
        EXPECT_EQ(dispatcherFactory_->madeThreadSafe[index].first, request.made);
        EXPECT_EQ(instances[index]->GetMultiBitRateStreamPipelineDispatcher(),
                  dispatcherFactory_->madeThreadSafe[index].second);
        // shared_from_this works only for an object that a shared pointer already owns, so a
        // factory has to be made with make_shared, as both Make methods do.
        EXPECT_EQ(instances[index]->shared_from_this(), instances[index]);
    }
    EXPECT_NE(first->GetMultiBitRateStreamPipelineDispatcher(), second->GetMultiBitRateStreamPipelineDispatcher());
    // Each shares one Opus helper among the Opus filters it makes.
    ASSERT_NE(first->GetOpusUtilities(), nullptr);
    EXPECT_NE(first->GetOpusUtilities(), second->GetOpusUtilities());
}

// Records the multi-bit-rate controllers asked for; each is a plain object the origin must keep.
class RecordingBitRateControllerFactory final : public protocol::rtcp::IBitRateControllerFactory {
public:
    // The controller is held weakly so that the record does not prolong its life. The other
    // pointers are strong and stay alive until requests is cleared.
    struct Request {
        std::shared_ptr<protocol::sdp::SdpMedia> media;
        uint32_t ssrc;
        protocol::bitrate::BitRateControlsType controls;
        std::shared_ptr<protocol::rtcp::IRtcpDestinationOrigin> origin;
        std::shared_ptr<protocol::bitrate::IBitRateControllerEventHandler> eventHandler;
        std::weak_ptr<disposable::IWrappableInDisposable> controller;
    };
    // Has no behaviour, since the tests look only at how long it lives.
    struct Controller final : disposable::IWrappableInDisposable {};

    // The factory is expected to ask for a multi-bit-rate controller and for neither of the other
    // two kinds. ADD_FAILURE marks the test as failed but lets it run on, so a null is returned.
    std::shared_ptr<disposable::IWrappableInDisposable> CreateBitRateControllerForRelay(
        const std::shared_ptr<protocol::sdp::SdpMedia>&, const protocol::rtp::parsing::RtpSsrc&,
        const protocol::bitrate::BitRateControlsType&, const std::shared_ptr<protocol::rtcp::IRtcpDestinationOrigin>&,
        const std::shared_ptr<protocol::bitrate::IBitRateControllerEventHandler>&,
        const std::shared_ptr<logging::Logger>&) const override {
        ADD_FAILURE() << "relay controller";
        return nullptr;
    }
    std::shared_ptr<disposable::IWrappableInDisposable> CreateBitRateControllerForOrigin(
        const std::shared_ptr<protocol::sdp::SdpMedia>&, const protocol::rtp::parsing::RtpSsrc&,
        const protocol::bitrate::BitRateControlsType&, const std::shared_ptr<protocol::rtcp::IRtcpDestinationOrigin>&,
        const std::shared_ptr<protocol::bitrate::IBitRateControllerEventHandler>&,
        const std::shared_ptr<logging::Logger>&) const override {
        ADD_FAILURE() << "origin controller";
        return nullptr;
    }
    // After the return the caller holds the only strong reference. If the object lives on after
    // that, something on the factory's side has taken it over.
    std::shared_ptr<disposable::IWrappableInDisposable> CreateBitRateControllerForMbr(
        const std::shared_ptr<protocol::sdp::SdpMedia>& media, const protocol::rtp::parsing::RtpSsrc& ssrc,
        const protocol::bitrate::BitRateControlsType& controls,
        const std::shared_ptr<protocol::rtcp::IRtcpDestinationOrigin>& origin,
        const std::shared_ptr<protocol::bitrate::IBitRateControllerEventHandler>& eventHandler,
        const std::shared_ptr<logging::Logger>&) const override {
        auto controller = std::make_shared<Controller>();
        requests.push_back({media, ssrc.GetValue(), controls, origin, eventHandler, controller});
        return controller;
    }

    mutable std::vector<Request> requests;
};

// Keeps what is rendered into it.
class ProcessedStreamFactoryRecordingRenderDevice final : public IRenderDevice {
public:
    // Keeps the pointer itself, so a test can check that the very payload it published has
    // arrived.
    void Render(const std::shared_ptr<pipeline::Payload>& payload) override { rendered.push_back(payload); }
    std::shared_ptr<IRenderDeviceState> GetState() const override { return nullptr; }
    std::shared_ptr<IRenderDeviceControl> GetRenderDeviceControls() override { return nullptr; }

    std::vector<std::shared_ptr<pipeline::Payload>> rendered;
};

// The SSRC change and RTCP redirection, over real descriptions, payloads and stream origins.
class ProcessedStreamFactoryStreamsTest : public ProcessedStreamFactoryTest {
protected:
    // The arguments go by position, and the ones left null belong to functions that the tests of
    // this fixture do not reach. A new test that needs such a collaborator has to supply it here
    // first. timeProvider_ is shared with the control packet factory, so advancing it moves time
    // for the filters as well.
    std::shared_ptr<ProcessedStreamFactory> MakeWithSdp() const {
        const auto& sdp = streams_.sdpSupport.factory;
        return std::make_shared<ProcessedStreamFactory>(
            streams_.streamFactory, nullptr, dispatcherFactory_, threadDispatchedStreamManager_,
            services_.disposableFactory,
            std::make_shared<protocol::sdp::SdpStringReaderWriter>(sdp.GetReader(), sdp.GetWriter()),
            bitRateControllerFactory_,
            std::make_shared<protocol::rtcp::BitRateLimitationMonitorFactory>(streams_.eventHandlerFactory),
            timeProvider_, payloadFactory_, controlPacketFactory_, payloadPipelineFactory_, nullptr, nullptr,
            bufferFactory_, std::make_shared<event::EventHandlerFactory>(streams_.disposableFactory), nullptr, nullptr,
            std::make_shared<const pipeline::threading::ProducerConsumerThreadFilterBuilderFactory>(
                std::make_shared<const pipeline::PayloadWithSinkFactory>(), services_.producerConsumerThreadFactory),
            services_.threadFactory, nullptr, nullptr, nullptr, nullptr, streams_.logger);
    }

    // EXPECT_TRUE does not stop the helper, so value_or guards against reading an empty result;
    // the failure is then already recorded.
    std::string Written(const protocol::sdp::Sdp& sdp) const {
        const auto text = streams_.sdpSupport.Write(sdp);
        EXPECT_TRUE(text.has_value());
        return text.value_or("");
    }

    // The same SSRC stands on two lines, one with the cname and one with the msid. A change that
    // reached only the first line would be noticed.
    static std::string AudioSectionWithMsid(uint32_t ssrc) {
        const auto value = std::to_string(ssrc);
        return "m=audio 9 UDP/TLS/RTP/SAVPF 111\nc=IN IP4 0.0.0.0\na=rtpmap:111 opus/48000/2\na=ssrc:" + value +
               " cname:processed-test\na=ssrc:" + value + " msid:stream-a track-a\n";
    }

    webrtc::test::StreamTestServices streams_;
    std::shared_ptr<tavrin::test::SettableTimeProvider> timeProvider_ =
        std::make_shared<tavrin::test::SettableTimeProvider>();
    std::shared_ptr<pipeline::PayloadFactory> payloadFactory_ = std::make_shared<pipeline::PayloadFactory>();
    std::shared_ptr<const memory::BufferFactory> bufferFactory_ = std::make_shared<memory::BufferFactory>();
    // Takes its factories from streams_, which therefore has to be declared above it.
    std::shared_ptr<webrtc::ThreadDispatchedStreamManager> threadDispatchedStreamManager_ =
        std::make_shared<webrtc::ThreadDispatchedStreamManager>(std::make_shared<webrtc::ThreadDispatchedStreamFactory>(
            streams_.subscriptionFactory, streams_.eventHandlerFactory, streams_.disposableFactory));
    std::shared_ptr<RecordingBitRateControllerFactory> bitRateControllerFactory_ =
        std::make_shared<RecordingBitRateControllerFactory>();
    std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>> payloadPipelineFactory_ =
        std::make_shared<pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>(streams_.logger);
    // Uses payloadFactory_ and timeProvider_, so it has to come after both of them in the class.
    std::shared_ptr<pipeline::ControlPacketFactory> controlPacketFactory_ =
        std::make_shared<pipeline::ControlPacketFactory>(std::make_shared<memory::BufferFactory>(), payloadFactory_,
                                                         timeProvider_);
};

TEST_F(ProcessedStreamFactoryStreamsTest, ChangeSdpSsrcRewritesEverySsrcLineOfTheOneSection) {
    const auto factory = MakeWithSdp();
    struct ChangeCase {
        uint32_t from;
        uint32_t to;
    };
    // The three pairs are an ordinary change, a change to the same number, and one from a single
    // digit to the largest 32-bit value.
    for (const auto& testCase : {ChangeCase{1111, 2222}, ChangeCase{1111, 1111}, ChangeCase{7, 4294967295u}}) {
        SCOPED_TRACE(testCase.to);
        const auto input =
            streams_.Read(webrtc::test::StreamTestServices::SessionLines() + AudioSectionWithMsid(testCase.from));
        // The text is taken before the call, so that the input can be compared with it afterwards
        // and shown to be untouched.
        const std::string inputText = Written(*input);

        const auto changed = factory->ChangeSdpSsrc(input, testCase.to);

        ASSERT_TRUE(changed);
        // A new description is returned even when the number stays 1111, so a caller may alter the
        // result without touching the input.
        EXPECT_NE(changed, input);
        EXPECT_EQ(Written(*input), inputText);
        EXPECT_THAT(protocol::sdp::SdpAccessHelper::GetSsrcs(changed->GetSdpMedias().front()),
                    ::testing::ElementsAre(testCase.to));
        // Only the numbers of the ssrc lines differ.
        const std::string expected = std::regex_replace(
            inputText, std::regex("a=ssrc:" + std::to_string(testCase.from)), "a=ssrc:" + std::to_string(testCase.to));
        // For 7 to 4294967295 the line \"a=ssrc:7 cname...\" becomes \"a=ssrc:4294967295
        // cname...\". The prefix in the pattern keeps digits elsewhere in the text out of the
        // replacement, and the rest has to match character for character.
        EXPECT_EQ(Written(*changed), expected);
    }
}

TEST_F(ProcessedStreamFactoryStreamsTest, ChangeSdpSsrcRefusesDescriptionsWithoutExactlyOneSectionAndSsrc) {
    const auto factory = MakeWithSdp();
    const std::string session = webrtc::test::StreamTestServices::SessionLines();
    struct RefusedCase {
        std::string text;
        std::string message;
    };
    // The number of sections is wrong from both sides, with none and with two. The last case has a
    // single section but groups the two SSRCs 10 and 11, so no single one could be replaced.
    const std::vector<RefusedCase> cases = {
        {session, "Sdp must have exactly one media track"},
        {session + AudioSectionWithMsid(1) + AudioSectionWithMsid(2), "Sdp must have exactly one media track"},
        {session + webrtc::test::StreamTestServices::AudioSection(0), "Media must have exactly one ssrc"},
        {session + "m=video 9 UDP/TLS/RTP/SAVPF 96\nc=IN IP4 0.0.0.0\na=rtpmap:96 VP8/90000\n"
                   "a=ssrc-group:FID 10 11\na=ssrc:10 cname:processed-test\na=ssrc:11 cname:processed-test\n",
         "Media must have exactly one ssrc"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.text);
        const auto input = streams_.Read(testCase.text);
        ASSERT_TRUE(input);
        try {
            // Reaching the line after this call means that nothing was thrown. An exception of
            // another type is not caught here and fails the test through the framework.
            factory->ChangeSdpSsrc(input, 2222);
            ADD_FAILURE() << "no exception";
        } catch (const ProcessedStreamException& error) {
            const std::string text = error.what();
            // regex_match has to cover the whole text: the function with its arguments, a line
            // number, then the message at the very end. The number itself is left open so that
            // moving code does not break the test.
            EXPECT_TRUE(
                std::regex_match(text, std::regex(".*ChangeSdpSsrc\\(.*\\).*, line [0-9]+: " + testCase.message)))
                << text;
        }
    }
}

TEST_F(ProcessedStreamFactoryStreamsTest, SsrcChangingFilterStampsTheOutputIdentifierOnEveryPayload) {
    const auto factory = MakeWithSdp();
    // The identifier lies above 2147483647, the largest signed 32-bit value, so passing it through
    // a signed type on the way would change it.
    const auto filter = factory->CreateSsrcChangingFilter(pipeline::PayloadIdentifier(3000000000u));
    std::ostringstream printed;
    filter->Print(&printed);
    // The printed name is compared whole, so renaming the filter means changing this text too.
    EXPECT_EQ(printed.str(), "GenericFilter[ssrc changing]");

    const auto bufferFactory = std::make_shared<memory::BufferFactory>();
    const auto media = bufferFactory->CreateBuffer(4, 4);
    // The length is given explicitly because the data ends in a zero byte, which would be lost if
    // the literal were treated as a C string.
    media->CopyDataToBuffer(0, "\x65\x88\x84\x00", 4);
    // The first payload has its fields filled in, with 65535 as the highest 16-bit sequence
    // number; the second is a bare control payload without data. Together they show that the
    // filter neither picks by media type nor needs a buffer.
    const std::vector<std::shared_ptr<pipeline::Payload>> inputs = {
        pipeline::PayloadBuilder()
            .WithMediaData(std::shared_ptr<memory::IBuffer>(media))
            .WithMediaType(pipeline::MediaType::kVideo)
            .WithMediaProtocol(pipeline::MediaProtocol::kH264)
            .WithSequenceNumber(65535)
            .WithRtpTimeStamp(90000)
            .WithMarker(pipeline::MediaMarker::kLastPacketInFrame)
            .WithPayloadIdentifier(pipeline::PayloadIdentifier(1111))
            .BuildPayload(),
        pipeline::PayloadBuilder()
            .WithMediaType(pipeline::MediaType::kControl)
            .WithPayloadIdentifier(pipeline::PayloadIdentifier(1111))
            .BuildPayload(),
    };
    std::vector<std::shared_ptr<pipeline::Payload>> outputs;
    const pipeline::MediaSinkHandler2<pipeline::SharedPayloadFlow> sink =
        [&outputs](const std::shared_ptr<pipeline::Payload>& payload) { outputs.push_back(payload); };
    // The sink is called within ApplyFilter, so outputs can be read straight after the loop
    // without waiting.
    for (const auto& input : inputs) {
        filter->ApplyFilter(input, sink);
    }

    ASSERT_EQ(outputs.size(), inputs.size());
    for (size_t index = 0; index < inputs.size(); ++index) {
        SCOPED_TRACE(index);
        const auto& in = *inputs[index];
        const auto& out = *outputs[index];
        EXPECT_EQ(out.GetPayloadIdentifier().GetValue(), 3000000000u);
        EXPECT_EQ(out.GetMediaType(), in.GetMediaType());
        EXPECT_EQ(out.GetMediaProtocol(), in.GetMediaProtocol());
        EXPECT_EQ(out.GetSequenceNumber(), in.GetSequenceNumber());
        EXPECT_EQ(out.GetRtpTimeStamp(), in.GetRtpTimeStamp());
        EXPECT_EQ(out.GetMarker(), in.GetMarker());
        // The data travels on, not copied.
        ASSERT_EQ(out.HasMediaDataAsIBuffer(), in.HasMediaDataAsIBuffer());
        // The control payload has no buffer, so the data is compared only where there is some. The
        // line above has already made sure that both sides agree on that.
        if (in.HasMediaDataAsIBuffer()) {
            EXPECT_EQ(out.GetMediaData(), in.GetMediaData());
        }
    }
}

// A payload handed over to the road, held by no one else, is stamped where it lies; one that others
// may still read is left as it was and a new payload leaves.
TEST_F(ProcessedStreamFactoryStreamsTest, SsrcChangingFilterRewritesOnlyAHandedOverPayloadWithOneHolder) {
    const auto factory = MakeWithSdp();
    const auto filter = factory->CreateSsrcChangingFilter(pipeline::PayloadIdentifier(2222));
    // Gives a fresh payload each time with the same fields, so the cases differ only in who holds
    // the payload and whether it was handed over.
    const auto make = [] {
        return pipeline::PayloadBuilder()
            .WithMediaType(pipeline::MediaType::kVideo)
            .WithSequenceNumber(9)
            .WithPayloadIdentifier(pipeline::PayloadIdentifier(1111))
            .BuildPayloadWithMoving();
    };
    std::shared_ptr<pipeline::Payload> out;
    const pipeline::MediaSinkHandler2<pipeline::SharedPayloadFlow> sink =
        [&out](const std::shared_ptr<pipeline::Payload>& payload) { out = payload; };

    const auto handedOver = make();
    pipeline::PayloadRewriter::HandOver(handedOver);
    filter->ApplyFilter(handedOver, sink);
    // The same object comes out, so the identifier was changed in place and no new payload was
    // made.
    EXPECT_EQ(out, handedOver);
    EXPECT_EQ(handedOver->GetPayloadIdentifier(), pipeline::PayloadIdentifier(2222));
    // The sink's copy would otherwise go on holding the first payload, and a stale pointer in out
    // could hide a missing delivery later.
    out.reset();

    // The two fail the conditions in different ways. kept was never handed over, while shared was,
    // but reader still holds it too.
    const auto kept = make();
    const auto shared = make();
    pipeline::PayloadRewriter::HandOver(shared);
    const auto reader = shared;
    for (const auto& input : {kept, shared}) {
        filter->ApplyFilter(input, sink);
        ASSERT_NE(out, nullptr);
        EXPECT_NE(out, input);
        EXPECT_EQ(out->GetPayloadIdentifier(), pipeline::PayloadIdentifier(2222));
        EXPECT_EQ(out->GetSequenceNumber(), 9u);
        // The input keeps 1111 while the output has 2222, so whoever still reads the old payload
        // sees no change.
        EXPECT_EQ(input->GetPayloadIdentifier(), pipeline::PayloadIdentifier(1111));
        // Cleared so that the null check of the next round really shows a new delivery.
        out.reset();
    }
}

TEST_F(ProcessedStreamFactoryStreamsTest, RedirectedSenderReportsAndBitRateRequestsReachTheTargetUntilItIsGone) {
    const auto factory = MakeWithSdp();
    const auto source = streams_.streamFactory->CreateStreamOrigin(streams_.AudioSdp(1111));
    auto target = streams_.streamFactory->CreateStreamOrigin(streams_.AudioSdp(2222));
    // Nothing is kept from these two calls, so the redirections have to live on without help from
    // the test.
    factory->RedirectSenderReports(source, target);
    factory->RedirectTmmbr(source, target);

    std::vector<std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>> reports;
    std::vector<protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest> requests;
    // The handlers sit on the target, while the events are published on the source; what arrives
    // can only have come through the redirection.
    const auto reportRegistration = target->RegisterSenderReportHandler(
        [&reports](const std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>& report) {
            reports.push_back(report);
            return true;
        });
    const auto requestRegistration = target->RegisterTemporaryMaximumMediaStreamBitRateRequestObserver(
        [&requests](const protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest& request) {
            requests.push_back(request);
            return true;
        });

    protocol::rtcp::parsing::SenderInfo info;
    info.sendersPacketCount = 30;
    info.sendersOctetCount = 3000;
    const auto report =
        protocol::rtcp::parsing::RtcpSenderReportPacketBuilder().WithSenderSsrc({1111}).WithSenderInfo(info).Build();
    // Each field gets a value of its own, so the comparison of the whole request further down
    // would notice a mix-up.
    protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest request;
    request.SenderSsrc = 99;
    request.MediaSsrc = 1111;
    request.BitRateBitsPerSecond = 512000;
    request.Overhead = 40;

    source->PublishSenderReport(report);
    source->PublishTemporaryMaximumMediaStreamBitRate(request);
    ASSERT_EQ(reports.size(), 1u);
    // The same report object arrives. It still names the sender 1111 although the target's stream
    // is 2222, so the redirection forwards it without rewriting the SSRC.
    EXPECT_EQ(reports.front(), report);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests.front(), request);

    // Once the target is gone the redirections end with the next event; nothing reaches it.
    const std::weak_ptr<webrtc::IStreamOrigin> weakTarget = target;
    // The expiry check after this shows that neither the redirections nor the two handler
    // registrations keep the target alive.
    target.reset();
    EXPECT_TRUE(weakTarget.expired());
    // The sender report is published twice after the target's end: once as the event on which the
    // redirection ends, and once more to see that the source still copes afterwards. Both counts
    // have to stay at 1.
    source->PublishSenderReport(report);
    source->PublishTemporaryMaximumMediaStreamBitRate(request);
    source->PublishSenderReport(report);
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_EQ(requests.size(), 1u);
}

TEST_F(ProcessedStreamFactoryStreamsTest, BoundSubscriptionLivesUntilTheOriginDisposesItsDisposables) {
    const auto factory = MakeWithSdp();
    const auto origin = streams_.streamFactory->CreateStreamOrigin(streams_.AudioSdp(1111));
    // Assigned straight to a weak pointer, so the test never shares ownership and the origin alone
    // decides how long the subscription lives.
    std::weak_ptr<webrtc::IStreamSubscription> weakSubscription = factory->CreateBoundStreamSubscription(origin);
    EXPECT_FALSE(weakSubscription.expired());
    // The origin object itself still exists after this; closing it is enough to let go of the
    // subscription.
    origin->Close();
    EXPECT_TRUE(weakSubscription.expired());
}

// The type is written both into the bytes and into the payload info, and the two have to agree. Of
// the 14 bytes the first 12 are declared as header, which leaves 14 - 12 = 2 for the decoders to
// pass on.
std::shared_ptr<pipeline::Payload> RtpPacket(uint8_t payloadType) {
    // 12 header bytes, then two payload bytes.
    const std::vector<uint8_t> bytes = {0x80, payloadType, 0x12, 0x34, 0, 0, 0x03, 0xE8, 0, 0, 0x04, 0x57, 0xAA, 0xBB};
    auto buffer = memory::BufferFactory().CreateBuffer(bytes.size(), bytes.size());
    buffer->CopyDataToBuffer(0, bytes.data(), bytes.size());
    pipeline::rtp::RtpPayloadInfo info;
    info.type = payloadType;
    info.headerSize = 12;
    return pipeline::PayloadBuilder()
        .WithMediaType(pipeline::MediaType::kRtp)
        .WithMediaProtocol(pipeline::MediaProtocol::kTavrin)
        .WithMediaData(std::shared_ptr<memory::IBuffer>(buffer))
        .WithPayloadInfo(pipeline::PayloadInfo(info, pipeline::MediaType::kRtp))
        .BuildPayload();
}

TEST_F(ProcessedStreamFactoryStreamsTest, TypedRtpDecodersKeepOnlyTheFormatsOfTheirMediaKind) {
    using pipeline::MediaProtocol;
    using pipeline::MediaType;
    const auto factory = MakeWithSdp();
    // Besides real formats of both kinds the map holds entries that only mark the start or end of
    // a range of protocols, under the types 97 to 102. None of these is in a list of expected
    // decodings below, so they have to be left alone.
    const ProcessedStreamFactory::PayloadTypeMap mapping = {
        {96, MediaProtocol::kH264},
        {111, MediaProtocol::kOpus},
        {120, MediaProtocol::kI420},
        {0, MediaProtocol::kPcm},
        {97, MediaProtocol::kCompressedVideoStart},
        {98, MediaProtocol::kCompressedVideoEnd},
        {99, MediaProtocol::kUncompressedVideoStart},
        {100, MediaProtocol::kUncompressedVideoEnd},
        {101, MediaProtocol::kCompressedAudioStart},
        {102, MediaProtocol::kUncompressedAudioEnd},
    };
    // decoded lists only the types the filter should turn into media. Each type of the mapping
    // that is not in it is expected to come out as RTP.
    struct DecoderCase {
        const char* name;
        ProcessedStreamFactory::Filters filters;
        MediaType decodedType;
        std::map<uint8_t, MediaProtocol> decoded;
    };
    const std::vector<DecoderCase> cases = {
        {"video",
         factory->CreateVideoRtpDecoderFilters(mapping),
         MediaType::kVideo,
         {{96, MediaProtocol::kH264}, {120, MediaProtocol::kI420}}},
        {"audio",
         factory->CreateAudioRtpDecoderFilters(mapping),
         MediaType::kAudio,
         {{111, MediaProtocol::kOpus}, {0, MediaProtocol::kPcm}}},
        {"audio without mapping", factory->CreateAudioRtpDecoderFilters({}), MediaType::kAudio, {}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        ASSERT_EQ(testCase.filters.size(), 1u);
        // Each filter gets packets of the whole mapping, so the video decoder also sees audio
        // types and the other way round.
        for (const auto& entry : mapping) {
            SCOPED_TRACE(static_cast<int>(entry.first));
            std::vector<std::shared_ptr<pipeline::Payload>> passed;
            testCase.filters.front()->ApplyFilter(
                RtpPacket(entry.first),
                [&passed](const std::shared_ptr<pipeline::Payload>& payload) { passed.push_back(payload); });
            ASSERT_EQ(passed.size(), 1u);
            const auto decoded = testCase.decoded.find(entry.first);
            // A packet the filter does not know is passed on as RTP and not dropped, so a decoder
            // further down a chain could still take it.
            if (decoded == testCase.decoded.end()) {
                EXPECT_EQ(passed.front()->GetMediaType(), MediaType::kRtp);
                continue;
            }
            EXPECT_EQ(passed.front()->GetMediaType(), testCase.decodedType);
            EXPECT_EQ(passed.front()->GetMediaProtocol(), decoded->second);
            // Only the two payload bytes are left, the 12 header bytes have been cut off.
            EXPECT_EQ(passed.front()->GetMediaData()->GetSize(), 2u);
        }
    }
}

TEST_F(ProcessedStreamFactoryStreamsTest, AudioCodingChainsForEachSupportedPairAndNoneOtherwise) {
    using pipeline::MediaProtocol;
    const auto factory = MakeWithSdp();
    const auto rate = 48000 * boost::units::si::hertz;
    const auto stereo = pipeline::audio::AudioChannels::kStereo;
    // kinds holds one test per expected filter, in chain order, so kinds[0] is applied to
    // filters[0] and so on.
    struct ChainCase {
        const char* name;
        ProcessedStreamFactory::Filters filters;
        std::vector<std::function<bool(const ProcessedStreamFactory::Filter&)>> kinds;
    };
    // The null pointer passed in serves only to carry a type into the lambda and is never
    // dereferenced. The result is a check that a filter can be cast to that type.
    auto is = [](auto* typeTag) {
        using Type = std::remove_pointer_t<decltype(typeTag)>;
        return [](const ProcessedStreamFactory::Filter& filter) {
            return std::dynamic_pointer_cast<Type>(filter) != nullptr;
        };
    };
    // The Opus encoder has the sample size filter in front of it, as Opus accepts only certain
    // frame lengths. The Opus decoder likewise follows a filter that generates audio info, while
    // the AAC chains consist of a single filter.
    const std::vector<ChainCase> cases = {
        {"PCM to AAC",
         factory->CreateAudioEncoderFilters(MediaProtocol::kPcm, MediaProtocol::kMp4aLatm, rate, stereo),
         {is(static_cast<audio::AacAudioEncoder*>(nullptr))}},
        {"PCM to Opus",
         factory->CreateAudioEncoderFilters(MediaProtocol::kPcm, MediaProtocol::kOpus, rate, stereo),
         {is(static_cast<audio::AudioSampleSizeFilter*>(nullptr)), is(static_cast<audio::OpusAudioEncoder*>(nullptr))}},
        {"Opus to PCM",
         factory->CreateAudioDecoderFilters(MediaProtocol::kOpus, MediaProtocol::kPcm),
         {is(static_cast<audio::AudioInfoGeneratingFilter*>(nullptr)),
          is(static_cast<audio::OpusAudioDecoder*>(nullptr))}},
        {"AAC to PCM",
         factory->CreateAudioDecoderFilters(MediaProtocol::kMp4aLatm, MediaProtocol::kPcm),
         {is(static_cast<audio::AacAudioDecoder*>(nullptr))}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Comparing the sizes first keeps the index below in range and also catches an extra stage
        // that no check would look at.
        ASSERT_EQ(testCase.filters.size(), testCase.kinds.size());
        for (size_t index = 0; index < testCase.kinds.size(); ++index) {
            EXPECT_TRUE(testCase.kinds[index](testCase.filters[index])) << index;
        }
    }

    // Created before the unsupported calls so that it collects their debug assertions.
    tavrin::test::ExpectedDebugAssertions expected;
    // An unsupported pair gives an empty list and an assertion, not an exception. PCM to PCM
    // counts as unsupported too; it is not treated as a chain with nothing to do.
    EXPECT_TRUE(factory->CreateAudioEncoderFilters(MediaProtocol::kPcm, MediaProtocol::kPcm, rate, stereo).empty());
    EXPECT_TRUE(factory->CreateAudioDecoderFilters(MediaProtocol::kPcm, MediaProtocol::kOpus).empty());
    EXPECT_EQ(expected.CountContaining("Encoding filters are not available for pair [PCM]->[PCM]"), 1u);
    EXPECT_EQ(expected.CountContaining("Decoding filters are not available for pair [PCM]->[opus]"), 1u);
}

TEST_F(ProcessedStreamFactoryStreamsTest, ThreadFiltersPassPayloadsOnToAConsumerThreadOfTheirOwn) {
    const auto factory = MakeWithSdp();
    struct ThreadCase {
        const char* name;
        ProcessedStreamFactory::Filter filter;
        const char* printedPart;
    };
    // The flag at the end switches between a bounded and an unbounded queue. Delivery and the
    // expected text do not depend on it; the tag follows the name passed in, such as layer-2.
    const std::vector<ThreadCase> cases = {
        {"ordering, bounded", factory->CreateOrderingFilter(nullptr, false), "-Tags=[Ordering]"},
        {"ordering, unbounded", factory->CreateOrderingFilter(nullptr, true), "-Tags=[Ordering]"},
        {"dedicated, bounded", factory->CreateDedicatedThreadFilter("layer-2", false),
         "DispatchOnDedicatedThreadWorker[]-Tags=[layer-2]"},
        {"dedicated, unbounded", factory->CreateDedicatedThreadFilter("layer-3", true),
         "DispatchOnDedicatedThreadWorker[]-Tags=[layer-3]"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        std::ostringstream printed;
        testCase.filter->Print(&printed);
        EXPECT_THAT(printed.str(), ::testing::HasSubstr(testCase.printedPart));

        // Shared and captured by value, because the sink runs on another thread and may be called
        // or destroyed after this round of the loop has ended. References to locals would then
        // dangle.
        auto delivered = std::make_shared<std::promise<std::thread::id>>();
        auto deliveredOn = delivered->get_future();
        const auto payload = pipeline::PayloadBuilder()
                                 .WithMediaType(pipeline::MediaType::kAudio)
                                 .WithMediaProtocol(pipeline::MediaProtocol::kOpus)
                                 .WithTimeStamp(std::chrono::microseconds(20000))
                                 .WithMediaData(std::shared_ptr<memory::IBuffer>(bufferFactory_->CreateBuffer(3, 3)))
                                 .BuildPayload();
        // A promise can be fulfilled only once and throws at a second attempt, so this flag lets
        // just the first delivery through.
        auto once = std::make_shared<std::atomic<bool>>(false);
        testCase.filter->ApplyFilter(payload,
                                     [delivered, once, payload](const std::shared_ptr<pipeline::Payload>& passed) {
                                         // The payload is compared before the flag is exchanged,
                                         // so a different payload cannot use up the one chance.
                                         if (passed == payload && !once->exchange(true)) {
                                             delivered->set_value(std::this_thread::get_id());
                                         }
                                     });
        // The limit turns a lost payload into a failed test. It has to be an ASSERT, since get()
        // below would otherwise wait without end.
        ASSERT_EQ(deliveredOn.wait_for(std::chrono::seconds(5)), std::future_status::ready);
        // A filter that called the sink directly would report the test's own thread here.
        EXPECT_NE(deliveredOn.get(), std::this_thread::get_id());
    }
}

TEST_F(ProcessedStreamFactoryStreamsTest, KeyFrameFiltersOfTheFactory) {
    using pipeline::control::ControlPayloadType;
    const auto factory = MakeWithSdp();
    // The identifier 9 differs from the SSRC 1234 used below, so the test can see which of the two
    // a request takes.
    auto controlPayload = [this](ControlPayloadType type) {
        return controlPacketFactory_->CreatePacket(pipeline::control::ControlPayloadInfo(type),
                                                   pipeline::PayloadIdentifier(9));
    };

    // Requests go out for the SSRC of the subscription's stream.
    const auto origin = streams_.streamFactory->CreateStreamOrigin(streams_.AudioSdp(1234));
    std::vector<protocol::rtcp::KeyFrameRequest> requests;
    const auto registration =
        origin->RegisterKeyFrameRequestObserver([&requests](const protocol::rtcp::KeyFrameRequest& request) {
            requests.push_back(request);
            return true;
        });
    const auto subscription = streams_.streamFactory->CreateStreamSubscription(origin);
    const auto keyFrameFilter = factory->CreatePayloadControlKeyFrameFilter(subscription);
    // The sink ignores what the filter passes on; the result looked for is the request that
    // reaches the origin's observer.
    keyFrameFilter->ApplyFilter(controlPayload(ControlPayloadType::kRequiresKeyFrame),
                                [](const std::shared_ptr<pipeline::Payload>&) {});
    ASSERT_EQ(requests.size(), 1u);
    // The request names the stream's 1234 and not the 9 of the control payload that caused it.
    EXPECT_EQ(requests.front().MediaSsrc, 1234u);

    // A period of 1 s over video every 40 ms: a request with the first payload, then with every 25th.
    const auto generator = factory->CreateRequestKeyFrameGeneratorFilter(std::chrono::seconds(1));
    // The sink captures index by reference and stores its value at the moment of a request, so
    // index has to be declared outside the loop.
    std::vector<size_t> requestedAt;
    size_t index = 0;
    bool swallowed = true;
    const pipeline::MediaSinkHandler2<pipeline::SharedPayloadFlow> sink =
        [&](const std::shared_ptr<pipeline::Payload>& payload) {
            if (payload->GetMediaType() == pipeline::MediaType::kControl) {
                EXPECT_EQ(payload->GetPayloadInfo().GetControlInfo().GetControlPayloadType(),
                          ControlPayloadType::kRequestKeyFrame);
                requestedAt.push_back(index);
                swallowed = false;
            }
        };
    // A key frame request that comes in from outside has to stop in the generator. If it came out,
    // the sink would clear swallowed and also put an extra 0 into requestedAt.
    generator->ApplyFilter(controlPayload(ControlPayloadType::kRequestKeyFrame), sink);
    EXPECT_TRUE(swallowed);
    pipeline::video::VideoPayloadInfo info;
    // Time moves after each payload, so payload n arrives at n * 40 ms. Number 25 comes at 1000 ms
    // and number 50 at 2000 ms; the next request would be due at 75, beyond the 60 payloads sent.
    for (index = 0; index < 60; ++index) {
        generator->ApplyFilter(pipeline::PayloadBuilder()
                                   .WithMediaType(pipeline::MediaType::kVideo)
                                   .WithMediaProtocol(pipeline::MediaProtocol::kVp8)
                                   .WithPayloadInfo(pipeline::PayloadInfo(info))
                                   .BuildPayload(),
                               sink);
        timeProvider_->Advance(std::chrono::milliseconds(40));
    }
    EXPECT_EQ(requestedAt, (std::vector<size_t>{0, 25, 50}));
}

TEST_F(ProcessedStreamFactoryStreamsTest, BitRateControllerBetweenTheRangeBoundsHeldByTheOrigin) {
    const auto factory = MakeWithSdp();
    // range is the lower and upper bound passed in, minimum the lower limit the controller is
    // expected to get for it.
    struct ControllerCase {
        std::pair<uint64_t, uint64_t> range;
        uint64_t minimum;
        bool withRenderDevice;
    };
    // The expected minimum is the larger of 50000 and the lower bound: 30000 is lifted to 50000,
    // 50000 stays, and 200000 is taken as it is.
    const std::vector<ControllerCase> cases = {
        {{30000, 2000000}, 50000, false},
        {{50000, 300000}, 50000, true},
        {{200000, 300000}, 200000, false},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.range.first);
        // Makes front() the request of this case, and lets go of what the record still held from
        // the one before.
        bitRateControllerFactory_->requests.clear();
        const auto origin = streams_.streamFactory->CreateStreamOrigin(streams_.AudioSdp(1111));
        const std::shared_ptr<IRenderDevice> renderDevice =
            testCase.withRenderDevice ? std::make_shared<NullRenderDevice>() : nullptr;
        factory->CreateBitRateController(origin, renderDevice, testCase.range, {100000, 250000}, streams_.logger,
                                         boost::none);

        ASSERT_EQ(bitRateControllerFactory_->requests.size(), 1u);
        const auto& request = bitRateControllerFactory_->requests.front();
        EXPECT_EQ(request.media, origin->GetSdp()->GetSdpMedias().front());
        EXPECT_EQ(request.ssrc, 1111u);
        // The upper bound serves as both the maximum and the initial bit rate, so for the first
        // case the controller starts at 2000000 and not at the minimum.
        EXPECT_EQ(request.controls.MaximumBitRateInBps, system::BitsPerSecond(testCase.range.second));
        EXPECT_EQ(request.controls.InitialBitRateInBps, system::BitsPerSecond(testCase.range.second));
        EXPECT_EQ(request.controls.MinimumBitRateInBps, system::BitsPerSecond(testCase.minimum));
        EXPECT_EQ(request.controls.TargetBandwidthUtilizationPercentage, boost::optional<uint64_t>(80));
        EXPECT_EQ(request.controls.BitRateThresholds, (std::set<uint64_t>{100000, 250000}));
        ASSERT_TRUE(request.origin);
        // With a render device the handler is a composite; without one the monitor's handler is
        // passed by itself. The two casts tell these apart, and in each case exactly one of them
        // should succeed.
        const bool composite = std::dynamic_pointer_cast<protocol::bitrate::CompositeBitRateControllerEventHandler>(
                                   request.eventHandler) != nullptr;
        const bool monitorOnly =
            std::dynamic_pointer_cast<protocol::rtcp::BitRateLimitationMonitorBitRateControllerEventHandler>(
                request.eventHandler) != nullptr;
        EXPECT_EQ(composite, testCase.withRenderDevice);
        EXPECT_EQ(monitorOnly, !testCase.withRenderDevice);

        // Neither the test nor the record holds the controller strongly, so being alive here means
        // that the origin keeps it. Closing the origin then has to end it at once.
        EXPECT_FALSE(request.controller.expired());
        origin->Close();
        EXPECT_TRUE(request.controller.expired());
    }
}

TEST_F(ProcessedStreamFactoryStreamsTest, MediaSourceOfASubscriptionDeliversUntilTheCollectionIsDisposed) {
    const auto factory = MakeWithSdp();
    const auto origin = streams_.streamFactory->CreateStreamOrigin(streams_.AudioSdp(1111));
    const auto subscription = streams_.streamFactory->CreateStreamSubscription(origin);
    // Any stream is a disposable collection; closing it disposes what it holds.
    const auto holder = streams_.streamFactory->CreateStreamOrigin(streams_.AudioSdp(2222));
    // The source listens to a subscription of origin but is owned by holder. With two separate
    // streams the test can end the source while its stream goes on.
    std::weak_ptr<IMediaSource> weakSource = factory->CreateMediaSource(subscription, holder);
    const auto device = std::make_shared<ProcessedStreamFactoryRecordingRenderDevice>();
    ASSERT_FALSE(weakSource.expired());
    weakSource.lock()->Attach(device);

    const auto first = RtpPacket(111);
    // The payload runs from the origin over the subscription and the source to the device within
    // this call, so the count can be checked directly.
    origin->PublishRtpMessage(first);
    ASSERT_EQ(device->rendered.size(), 1u);
    EXPECT_EQ(device->rendered.front(), first);

    holder->Close();
    EXPECT_TRUE(weakSource.expired());
    // origin is still open and the subscription still held, so if nothing arrives it is because
    // the disposed source no longer passes payloads on.
    origin->PublishRtpMessage(RtpPacket(111));
    EXPECT_EQ(device->rendered.size(), 1u);
}

}  // namespace
}  // namespace media
}  // namespace tavrin
