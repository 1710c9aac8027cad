/*
 * Checks how the transcoding factory decides which subscription reaches the factory it wraps: the
 * source itself, a dispatched form of it that carries sender reports, or the output of a
 * conversion. The fixture builds real streams from SDP text, while the strategy lookup, the
 * strategies and the wrapped factory are fakes that record their arguments. A test makes a source,
 * registers strategies where it needs them, calls the factory and then compares the recorded
 * request with the one sent. The records build up over the calls of a test, so several expected
 * counts include earlier calls.
 */
#include "Media/TranscodingDestinationPipelineHeadFactory.h"

#include "Common/Memory/Buffer.h"
#include "Common/System/TavrinException.h"
#include "CommonTest/CapturedWarnings.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/WaitUntil.h"
#include "Media/Converter/IStreamConversionStrategy.h"
#include "Media/Converter/IStreamConversionStrategyLookup.h"
#include "Media/TranscodingMediaProtocolResolver.h"
#include "MediaTest/ConversionTestServices.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderReportPacket.h"
#include "Protocol/Sdp/Sdp.h"
#include "Webrtc/IStreamManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace {

using pipeline::MediaProtocol;

// Holds one full argument list of TryCreatePipelineHeads, so that the request sent and the request
// received can be compared field by field. The last two members are the caller's output addresses
// and are compared as addresses.
struct HeadRequest {
    std::shared_ptr<webrtc::IStreamOrigin> origin;
    std::shared_ptr<webrtc::IStreamSubscription> subscription;
    std::shared_ptr<protocol::sdp::SdpMedia> localMedia;
    std::shared_ptr<protocol::sdp::SdpMedia> remoteMedia;
    std::shared_ptr<threading::ThreadsafeDispatcher> dispatcher;
    std::shared_ptr<protocol::rtcp::IRtcpDestinationSubscriptionPipelineHeadInitialization> initialization;
    std::shared_ptr<time::INtpTimeStampConverter> ntpTimeStampConverter;
    std::shared_ptr<protocol::rtp::RtpStatisticsKeyLookup> keyLookup;
    std::shared_ptr<const webrtc::RtpTimeSeriesBuilderFactory> rtpTimeSeriesBuilderFactory;
    std::shared_ptr<const statistics::TimeSeriesBuilderFactory> timeSeriesBuilderFactory;
    std::shared_ptr<logging::Logger> logger;
    std::shared_ptr<webrtc::IRtcpDestinationPipelineHead>* rtcpHead = nullptr;
    std::shared_ptr<webrtc::IStreamSubscription>* pipelineSubscription = nullptr;
};

// Records the request it is given, hands back its head and the subscription it was given, and answers as told.
class RecordingHeadFactory final : public webrtc::IDestinationPipelineHeadFactory {
public:
    // Both outputs are written whatever the result is, so a test can check them on a false answer
    // too. The method is const, which is why the members it records into are mutable.
    bool TryCreatePipelineHeads(
        const std::shared_ptr<webrtc::IStreamOrigin>& origin,
        const std::shared_ptr<webrtc::IStreamSubscription>& subscription,
        const std::shared_ptr<protocol::sdp::SdpMedia>& localMedia,
        const std::shared_ptr<protocol::sdp::SdpMedia>& remoteMedia,
        const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher,
        const std::shared_ptr<protocol::rtcp::IRtcpDestinationSubscriptionPipelineHeadInitialization>& initialization,
        const std::shared_ptr<time::INtpTimeStampConverter>& ntpTimeStampConverter,
        const std::shared_ptr<protocol::rtp::RtpStatisticsKeyLookup>& keyLookup,
        const std::shared_ptr<const webrtc::RtpTimeSeriesBuilderFactory>& rtpTimeSeriesBuilderFactory,
        const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory,
        const std::shared_ptr<logging::Logger>& logger, std::shared_ptr<webrtc::IRtcpDestinationPipelineHead>* rtcpHead,
        std::shared_ptr<webrtc::IStreamSubscription>* pipelineSubscription) const override {
        ++calls;
        received = {origin,
                    subscription,
                    localMedia,
                    remoteMedia,
                    dispatcher,
                    initialization,
                    ntpTimeStampConverter,
                    keyLookup,
                    rtpTimeSeriesBuilderFactory,
                    timeSeriesBuilderFactory,
                    logger,
                    rtcpHead,
                    pipelineSubscription};
        *rtcpHead = head;
        *pipelineSubscription = subscription;
        return result;
    }

    bool result = true;
    std::shared_ptr<webrtc::IRtcpDestinationPipelineHead> head;
    mutable int calls = 0;
    mutable HeadRequest received;
};

// Converts into the subscription it is told to, or throws, and records what it was asked.
class FakeStrategy final : public converter::IStreamConversionStrategy {
public:
    // Only notes the subscription and gives the preset answer. Conversions are counted in Convert,
    // so a test can tell being asked from being used.
    bool NeedsConversion(const std::shared_ptr<webrtc::IStreamSubscription>& subscription) const override {
        asked = subscription;
        return needsConversion;
    }
    std::shared_ptr<webrtc::IStreamSubscription> Convert(
        const std::shared_ptr<webrtc::IStreamSubscription>& subscription,
        const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher,
        const std::shared_ptr<protocol::sdp::SdpMedia>& firstMedia,
        const std::shared_ptr<protocol::sdp::SdpMedia>& secondMedia,
        const std::shared_ptr<logging::Logger>& logger) override {
        // Counted and recorded before the throw, so a failed attempt also counts as a conversion.
        ++conversions;
        converted = subscription;
        convertedOn = dispatcher;
        first = firstMedia;
        second = secondMedia;
        convertedWith = logger;
        if (throws) {
            throw system::TavrinException("encoder unavailable", __FILE__, __LINE__);
        }
        return output;
    }

    bool needsConversion = true;
    bool throws = false;
    // Handed back as it is by Convert. The fixture's Strategy fills it with a subscription to a
    // stream of the output protocol, so that tests can recognise it by pointer.
    std::shared_ptr<webrtc::IStreamSubscription> output;
    int conversions = 0;
    mutable std::shared_ptr<webrtc::IStreamSubscription> asked;
    std::shared_ptr<webrtc::IStreamSubscription> converted;
    std::shared_ptr<threading::ThreadsafeDispatcher> convertedOn;
    std::shared_ptr<protocol::sdp::SdpMedia> first;
    std::shared_ptr<protocol::sdp::SdpMedia> second;
    std::shared_ptr<logging::Logger> convertedWith;
};

class FakeLookup final : public converter::IStreamConversionStrategyLookup {
public:
    bool TryResolve(const MediaProtocol& input, const MediaProtocol& output,
                    std::shared_ptr<converter::IStreamConversionStrategy>* strategy) const override {
        // Recorded before the search, so pairs without a strategy show up as well. The list is not
        // cleared between calls, and comparing it whole proves both the order of the queries and
        // that there were no others.
        resolved.emplace_back(input, output);
        const auto found = strategies.find({input, output});
        if (found == strategies.end()) {
            // The caller's pointer is left untouched when the pair is unknown.
            return false;
        }
        *strategy = found->second;
        return true;
    }

    // Keyed by input and then output protocol. The strategies are shared with the tests, which
    // change their flags after registering them.
    std::map<std::pair<MediaProtocol, MediaProtocol>, std::shared_ptr<FakeStrategy>> strategies;
    mutable std::vector<std::pair<MediaProtocol, MediaProtocol>> resolved;
};

// A distinct address for each argument the decorator only passes on.
template <typename T>
std::shared_ptr<T> StandIn(const std::shared_ptr<char[]>& storage, size_t index) {
    // The aliasing constructor shares ownership of the storage while pointing into it, 16 bytes
    // per index: index 5 is byte 80. No T lives there, so the result may be copied and compared
    // but must never be dereferenced. The index has to stay below 16, the number of slots in
    // storage_.
    return std::shared_ptr<T>(storage, reinterpret_cast<T*>(storage.get() + index * 16));
}

class TranscodingDestinationPipelineHeadFactoryTest : public ::testing::Test {
protected:
    // Writes one video section with payload types counted up from 96. For NV12 and H264 the m line
    // ends in 96 97, and the rtpmap lines give 96 to NV12 and 97 to H264. The extra lines follow
    // last, so they belong to this section and each needs its own line end.
    static std::string Section(const std::vector<MediaProtocol>& protocols, const std::string& lines) {
        std::ostringstream text;
        text << "m=video 9 RTP/AVPF";
        for (size_t index = 0; index < protocols.size(); ++index) {
            text << " " << 96 + index;
        }
        text << "\n";
        for (size_t index = 0; index < protocols.size(); ++index) {
            text << "a=rtpmap:" << 96 + index << " " << protocols[index] << "/90000\n";
        }
        return text.str() + lines;
    }

    std::shared_ptr<protocol::sdp::SdpMedia> Media(const std::vector<MediaProtocol>& protocols) {
        const auto sdp =
            services_.streams.Read(webrtc::test::StreamTestServices::SessionLines() + Section(protocols, ""));
        // Keeps the whole parsed document for the length of the test, not only the section taken
        // from it.
        sdps_.push_back(sdp);
        return sdp->GetSdpMedias().front();
    }

    // A source stream of the protocols, with the origination line given (none when empty).
    void MakeSource(const std::vector<MediaProtocol>& protocols, const std::string& origination) {
        // The SSRC line is written with or without an origination. Its number, 4321, is the one
        // the sender report test looks for.
        const std::string lines =
            (origination.empty() ? "" : "a=x-sdp-origination:" + origination + "\n") + "a=ssrc:4321 cname:source\n";
        // Replaces the stream of an earlier call, so a test can go through several sources in
        // turn. The subscription below must be renewed with it, since Call sends the two together.
        origin_ = services_.streams.streamManager->CreateStream(
            services_.streams.Read(webrtc::test::StreamTestServices::SessionLines() + Section(protocols, lines)));
        source_ = services_.streams.streamManager->SubscribeToStream(origin_);
    }

    bool Call(const std::shared_ptr<webrtc::IStreamOrigin>& origin) {
        sent_ = {origin,
                 source_,
                 local_,
                 remote_,
                 services_.dispatcher,
                 StandIn<protocol::rtcp::IRtcpDestinationSubscriptionPipelineHeadInitialization>(storage_, 5),
                 StandIn<time::INtpTimeStampConverter>(storage_, 6),
                 StandIn<protocol::rtp::RtpStatisticsKeyLookup>(storage_, 7),
                 StandIn<const webrtc::RtpTimeSeriesBuilderFactory>(storage_, 8),
                 StandIn<const statistics::TimeSeriesBuilderFactory>(storage_, 9),
                 services_.logger,
                 &head_,
                 &subscription_};
        return factory_.TryCreatePipelineHeads(sent_.origin, sent_.subscription, sent_.localMedia, sent_.remoteMedia,
                                               sent_.dispatcher, sent_.initialization, sent_.ntpTimeStampConverter,
                                               sent_.keyLookup, sent_.rtpTimeSeriesBuilderFactory,
                                               sent_.timeSeriesBuilderFactory, sent_.logger, &head_, &subscription_);
    }
    // Sends the origin of the current source. The overload above lets a test leave the origin out
    // while the subscription stays.
    bool Call() { return Call(origin_); }

    // Registers a strategy for the pair and returns it for the test to adjust. Its output is a
    // real subscription to a new stream that holds only the output protocol. Registering the same
    // pair again replaces the earlier strategy.
    std::shared_ptr<FakeStrategy> Strategy(MediaProtocol input, MediaProtocol output) {
        auto strategy = std::make_shared<FakeStrategy>();
        const auto converted = services_.streams.streamManager->CreateStream(
            services_.streams.Read(webrtc::test::StreamTestServices::SessionLines() + Section({output}, "")));
        strategy->output = services_.streams.streamManager->SubscribeToStream(converted);
        // Holds on to the origin, as the strategy keeps only the subscription.
        convertedOrigins_.push_back(converted);
        lookup_->strategies[{input, output}] = strategy;
        return strategy;
    }

    // Sixteen slots of 16 bytes that are never read or written, used only for their addresses.
    const std::shared_ptr<char[]> storage_{new char[16 * 16]};
    media::test::ConversionTestServices services_;
    const std::shared_ptr<RecordingHeadFactory> wrapped_ = std::make_shared<RecordingHeadFactory>();
    const std::shared_ptr<FakeLookup> lookup_ = std::make_shared<FakeLookup>();
    // Members are initialised in the order they are declared, so the lookup, the services and the
    // wrapped factory have to stay above this one, which takes all of them.
    const TranscodingDestinationPipelineHeadFactory factory_{lookup_, services_.streams.disposableFactory, wrapped_,
                                                             services_.senderReports,
                                                             std::make_shared<TranscodingMediaProtocolResolver>()};
    // Must be declared before local_ and remote_, whose initialisers call Media and append to this
    // vector.
    std::vector<std::shared_ptr<protocol::sdp::Sdp>> sdps_;
    std::vector<std::shared_ptr<webrtc::IStreamOrigin>> convertedOrigins_;
    std::shared_ptr<webrtc::IStreamOrigin> origin_;
    std::shared_ptr<webrtc::IStreamSubscription> source_;
    // Both sides speak H264 alone in all the tests, so the protocols of the source decide what has
    // to be converted.
    std::shared_ptr<protocol::sdp::SdpMedia> local_ = Media({MediaProtocol::kH264});
    std::shared_ptr<protocol::sdp::SdpMedia> remote_ = Media({MediaProtocol::kH264});
    HeadRequest sent_;
    std::shared_ptr<webrtc::IRtcpDestinationPipelineHead> head_;
    std::shared_ptr<webrtc::IStreamSubscription> subscription_;
};

TEST_F(TranscodingDestinationPipelineHeadFactoryTest,
       WithoutConversionTheWrappedFactoryMakesTheHeadsFromTheSameRequest) {
    // Four passes: either answer of the wrapped factory, with no origination and with one that
    // does not count as locally produced. An H264 source needs no conversion for H264 sections.
    for (const bool result : {true, false}) {
        for (const std::string origination : {"", "transcoding"}) {
            SCOPED_TRACE(::testing::Message() << result << " [" << origination << "]");
            MakeSource({MediaProtocol::kH264}, origination);
            wrapped_->result = result;
            wrapped_->head = StandIn<webrtc::IRtcpDestinationPipelineHead>(storage_, 12);
            // The wrapped factory is shared by the passes, so its count starts again and the check
            // for one call covers this pass alone.
            wrapped_->calls = 0;

            EXPECT_EQ(Call(), result);

            ASSERT_EQ(wrapped_->calls, 1);
            const HeadRequest& received = wrapped_->received;
            EXPECT_EQ(received.origin, sent_.origin);
            EXPECT_EQ(received.subscription, sent_.subscription) << "no sender reports: sent as it is";
            EXPECT_EQ(received.localMedia, sent_.localMedia);
            EXPECT_EQ(received.remoteMedia, sent_.remoteMedia);
            EXPECT_EQ(received.dispatcher, sent_.dispatcher);
            EXPECT_EQ(received.initialization, sent_.initialization);
            EXPECT_EQ(received.ntpTimeStampConverter, sent_.ntpTimeStampConverter);
            EXPECT_EQ(received.keyLookup, sent_.keyLookup);
            EXPECT_EQ(received.rtpTimeSeriesBuilderFactory, sent_.rtpTimeSeriesBuilderFactory);
            EXPECT_EQ(received.timeSeriesBuilderFactory, sent_.timeSeriesBuilderFactory);
            EXPECT_EQ(received.logger, sent_.logger);
            // The caller's own output addresses are handed on, so the wrapped factory writes
            // straight into head_ and subscription_.
            EXPECT_EQ(received.rtcpHead, &head_);
            EXPECT_EQ(received.pipelineSubscription, &subscription_);
            EXPECT_EQ(head_, wrapped_->head);
            EXPECT_EQ(subscription_, source_);
            // The record is kept across the passes, so being empty here also covers the earlier
            // ones. The pair H264 to H264 is never looked up.
            EXPECT_TRUE(lookup_->resolved.empty());
        }
    }
}

TEST_F(TranscodingDestinationPipelineHeadFactoryTest, ALocallyProducedSourceSentAsItIsGetsSenderReports) {
    for (const std::string origination : {"get-user-media", "source-api"}) {
        SCOPED_TRACE(origination);
        MakeSource({MediaProtocol::kH264}, origination);
        ASSERT_TRUE(Call());
        // Asking with the same subscription, dispatcher and logger after the factory has run gives
        // back the instance it used, which is why a comparison by pointer works here.
        const auto dispatched = services_.threadDispatchedStreamManager->GetOrCreateThreadDispatchedStreamSubscription(
            source_, services_.dispatcher, services_.logger);
        EXPECT_NE(dispatched, source_);
        EXPECT_EQ(wrapped_->received.subscription, dispatched) << "the subscription dispatched on the connection";
        EXPECT_EQ(subscription_, dispatched);

        // The last packet of a frame sent on the stream asks for a sender report for its SSRC, which goes out
        // with the next packet, for as long as the local section holds the pipeline.
        std::atomic<int> reports{0};
        // Declared after the counter its handler refers to, so it is destroyed first. The counter
        // is atomic because the handler may run on another thread than the one waiting.
        auto registration = source_->RegisterSenderReportHandler(
            [&reports](const std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>& report) {
                // Counts only reports for the SSRC that MakeSource wrote into the section.
                reports += report->GetSenderSsrc().ssrcIdentifier == 4321 ? 1 : 0;
                return true;
            });
        const auto packet =
            pipeline::PayloadBuilder()
                .WithMediaType(pipeline::MediaType::kRtp)
                .WithMediaProtocol(MediaProtocol::kH264)
                .WithMarker(pipeline::MediaMarker::kLastPacketInFrame)
                .WithTimeStamp(pipeline::Payload::TimeStamp(1000000))
                .WithMediaData(std::shared_ptr<const memory::IBuffer>(services_.bufferFactory->CreateBuffer(100, 100)))
                .BuildPayload();
        // The first sending ends a frame and asks for the report, and the second gives it a packet
        // to go out with.
        origin_->PublishRtpMessage(packet);
        origin_->PublishRtpMessage(packet);
        EXPECT_TRUE(tavrin::test::WaitUntil([&] { return reports.load() > 0; }));
    }
}

// Sender reports are published on the origin: without one the stream goes out without them.
TEST_F(TranscodingDestinationPipelineHeadFactoryTest, ALocallyProducedSourceWithoutOriginIsSentWithoutSenderReports) {
    const tavrin::test::CapturedWarnings warnings;
    // Both capturing objects have to exist before the call whose messages they collect.
    const tavrin::test::ExpectedDebugAssertions reports;
    MakeSource({MediaProtocol::kH264}, "get-user-media");
    // The missing origin is reported once, yet the call succeeds and the wrapped factory still
    // runs. The source goes out itself and not in its dispatched form.
    EXPECT_TRUE(Call(nullptr));
    EXPECT_EQ(reports.CountContaining("Stream origin cannot be empty"), 1U);
    EXPECT_EQ(wrapped_->calls, 1);
    EXPECT_EQ(subscription_, source_);
}

TEST_F(TranscodingDestinationPipelineHeadFactoryTest, AConversionTheResolverAsksForIsSentInsteadOfTheSource) {
    MakeSource({MediaProtocol::kNv12}, "get-user-media");
    // The source offers only NV12 and both sections only H264, so this is the one pair to resolve.
    const auto strategy = Strategy(MediaProtocol::kNv12, MediaProtocol::kH264);
    ASSERT_TRUE(Call());
    EXPECT_EQ(lookup_->resolved,
              (std::vector<std::pair<MediaProtocol, MediaProtocol>>{{MediaProtocol::kNv12, MediaProtocol::kH264}}));
    EXPECT_EQ(strategy->asked, source_);
    ASSERT_EQ(strategy->conversions, 1);
    EXPECT_EQ(strategy->converted, source_);
    EXPECT_EQ(strategy->convertedOn, services_.dispatcher);
    // The local section comes first and the remote one second.
    EXPECT_EQ(strategy->first, local_);
    EXPECT_EQ(strategy->second, remote_);
    EXPECT_EQ(strategy->convertedWith, services_.logger);
    EXPECT_EQ(wrapped_->received.subscription, strategy->output) << "no sender reports of its own for the source";
    EXPECT_EQ(subscription_, strategy->output);

    // A strategy that finds nothing to convert leaves the source to be sent.
    MakeSource({MediaProtocol::kNv12}, "get-user-media");
    // The strategy stays registered and is asked again, but the count remains at 1 from the first
    // call. The result is the source itself, unlike the dispatched subscription that a locally
    // produced H264 source gets.
    strategy->needsConversion = false;
    ASSERT_TRUE(Call());
    EXPECT_EQ(strategy->conversions, 1);
    EXPECT_EQ(subscription_, source_);
}

TEST_F(TranscodingDestinationPipelineHeadFactoryTest, TheIdentityPairIsSkippedAndTheOtherApplied) {
    // (H264, H264) then (NV12, H264): H264 orders before NV12.
    MakeSource({MediaProtocol::kNv12, MediaProtocol::kH264}, "get-user-media");
    // No strategy is registered for H264 to H264. Looking that pair up would add an entry to the
    // record and fail the comparison below.
    const auto strategy = Strategy(MediaProtocol::kNv12, MediaProtocol::kH264);
    ASSERT_TRUE(Call());
    EXPECT_EQ(lookup_->resolved,
              (std::vector<std::pair<MediaProtocol, MediaProtocol>>{{MediaProtocol::kNv12, MediaProtocol::kH264}}));
    EXPECT_EQ(subscription_, strategy->output);
}

TEST_F(TranscodingDestinationPipelineHeadFactoryTest, FailuresAreReportedAndNothingIsSent) {
    const tavrin::test::CapturedWarnings warnings;
    const tavrin::test::ExpectedDebugAssertions reports;

    // The resolver refuses: nothing in common and nothing converts.
    MakeSource({MediaProtocol::kVp8}, "");
    // No strategy has been registered yet, and a VP8 source without origination shares no protocol
    // with the H264 sections.
    EXPECT_FALSE(Call());

    // No strategy for the pair.
    MakeSource({MediaProtocol::kUyvy}, "get-user-media");
    // Here the resolver does name a pair, and the failure comes from the lookup, which is still
    // empty.
    EXPECT_FALSE(Call());

    // The strategy throws.
    MakeSource({MediaProtocol::kNv12}, "get-user-media");
    const auto throwing = Strategy(MediaProtocol::kNv12, MediaProtocol::kH264);
    throwing->throws = true;
    EXPECT_FALSE(Call());
    std::ostringstream address;
    // The warning names the strategy by its address, so the expected text is printed the same way,
    // through a void pointer.
    address << static_cast<const void*>(throwing.get());
    EXPECT_TRUE(warnings.Contains("Failed to convert strategy [" + address.str() + "] with exception ["));
    EXPECT_TRUE(warnings.Contains("encoder unavailable]"));

    // Two conversions: the first is applied, then the call fails.
    MakeSource({MediaProtocol::kI420, MediaProtocol::kNv12}, "get-user-media");
    // The strategy works again from here on, but its count already stands at 1 from the call that
    // threw.
    throwing->throws = false;
    // I420 to H264 is handled before NV12 to H264, so this strategy is the one applied.
    const auto first = Strategy(MediaProtocol::kI420, MediaProtocol::kH264);
    EXPECT_FALSE(Call());
    EXPECT_EQ(first->conversions, 1);
    // This 1 is still the throwing call; a conversion in the last call would have made it 2.
    EXPECT_EQ(throwing->conversions, 1) << "the second pair is not resolved";
    EXPECT_TRUE(warnings.Contains("Only one transcoding pipeline is currently supported."));

    // Covers all four calls: when one fails, the wrapped factory is not reached.
    EXPECT_EQ(wrapped_->calls, 0);
    // Four calls fail and three of them assert: the refusal, the exception and the second
    // conversion.
    EXPECT_EQ(reports.Count(), 3U) << "the missing strategy is the lookup's to report";
}

// Streams hold one media section or, while gathering, none.
TEST_F(TranscodingDestinationPipelineHeadFactoryTest, ASourceWithoutMediaSectionIsRefusedAtOnce) {
    // Built by hand because MakeSource always writes a media section, even for an empty list of
    // protocols.
    origin_ = services_.streams.streamManager->CreateStream(services_.streams.NoMediaSdp());
    source_ = services_.streams.streamManager->SubscribeToStream(origin_);
    // An exception and not a false answer, unlike the failures above. The local and remote
    // sections are ordinary ones, so the source alone is the cause.
    EXPECT_THROW(Call(), system::TavrinException);
    EXPECT_EQ(wrapped_->calls, 0);
}

}  // namespace
}  // namespace media
}  // namespace tavrin
