#include "Media/Converter/IStreamConversionStrategyLookup.h"
#include "Media/TranscodingDestinationPipelineHeadFactory.h"
#include "Media/TranscodingMediaProtocolResolver.h"

#include <gtest/gtest.h>

#include <memory>

namespace tavrin {
namespace media {
namespace {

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

// Records the request it is given, hands back the head and subscription it was told to, and answers as told.
class RecordingHeadFactory final : public webrtc::IDestinationPipelineHeadFactory {
public:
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
        *pipelineSubscription = subscriptionToSendFrom;
        return result;
    }

    bool result = true;
    std::shared_ptr<webrtc::IRtcpDestinationPipelineHead> head;
    std::shared_ptr<webrtc::IStreamSubscription> subscriptionToSendFrom;
    mutable int calls = 0;
    mutable HeadRequest received;
};

// A distinct address for each stand-in object: the decorator only passes them on and never uses them.
template <typename T>
std::shared_ptr<T> StandIn(const std::shared_ptr<char[]>& storage, size_t index) {
    return std::shared_ptr<T>(storage, reinterpret_cast<T*>(storage.get() + index * 16));
}

TEST(TranscodingDestinationPipelineHeadFactoryTest, WithoutConversionTheWrappedFactoryMakesTheHeadsFromTheSameRequest) {
    const std::shared_ptr<char[]> storage(new char[16 * 16]);
    for (const bool result : {true, false}) {
        SCOPED_TRACE(result);
        const auto wrapped = std::make_shared<RecordingHeadFactory>();
        wrapped->result = result;
        wrapped->head = StandIn<webrtc::IRtcpDestinationPipelineHead>(storage, 12);
        wrapped->subscriptionToSendFrom = StandIn<webrtc::IStreamSubscription>(storage, 13);
        const TranscodingDestinationPipelineHeadFactory factory(nullptr, nullptr, wrapped, nullptr,
                                                                std::make_shared<TranscodingMediaProtocolResolver>());
        std::shared_ptr<webrtc::IRtcpDestinationPipelineHead> head;
        std::shared_ptr<webrtc::IStreamSubscription> subscription;
        HeadRequest sent{StandIn<webrtc::IStreamOrigin>(storage, 0),
                         StandIn<webrtc::IStreamSubscription>(storage, 1),
                         StandIn<protocol::sdp::SdpMedia>(storage, 2),
                         StandIn<protocol::sdp::SdpMedia>(storage, 3),
                         StandIn<threading::ThreadsafeDispatcher>(storage, 4),
                         StandIn<protocol::rtcp::IRtcpDestinationSubscriptionPipelineHeadInitialization>(storage, 5),
                         StandIn<time::INtpTimeStampConverter>(storage, 6),
                         StandIn<protocol::rtp::RtpStatisticsKeyLookup>(storage, 7),
                         StandIn<const webrtc::RtpTimeSeriesBuilderFactory>(storage, 8),
                         StandIn<const statistics::TimeSeriesBuilderFactory>(storage, 9),
                         StandIn<logging::Logger>(storage, 10),
                         &head,
                         &subscription};

        EXPECT_EQ(factory.TryCreatePipelineHeads(sent.origin, sent.subscription, sent.localMedia, sent.remoteMedia,
                                                 sent.dispatcher, sent.initialization, sent.ntpTimeStampConverter,
                                                 sent.keyLookup, sent.rtpTimeSeriesBuilderFactory,
                                                 sent.timeSeriesBuilderFactory, sent.logger, &head, &subscription),
                  result);

        ASSERT_EQ(wrapped->calls, 1);
        const HeadRequest& received = wrapped->received;
        EXPECT_EQ(received.origin, sent.origin);
        EXPECT_EQ(received.subscription, sent.subscription);
        EXPECT_EQ(received.localMedia, sent.localMedia);
        EXPECT_EQ(received.remoteMedia, sent.remoteMedia);
        EXPECT_EQ(received.dispatcher, sent.dispatcher);
        EXPECT_EQ(received.initialization, sent.initialization);
        EXPECT_EQ(received.ntpTimeStampConverter, sent.ntpTimeStampConverter);
        EXPECT_EQ(received.keyLookup, sent.keyLookup);
        EXPECT_EQ(received.rtpTimeSeriesBuilderFactory, sent.rtpTimeSeriesBuilderFactory);
        EXPECT_EQ(received.timeSeriesBuilderFactory, sent.timeSeriesBuilderFactory);
        EXPECT_EQ(received.logger, sent.logger);
        EXPECT_EQ(received.rtcpHead, &head);
        EXPECT_EQ(received.pipelineSubscription, &subscription);
        EXPECT_EQ(head, wrapped->head);
        EXPECT_EQ(subscription, wrapped->subscriptionToSendFrom);
    }
}

}  // namespace
}  // namespace media
}  // namespace tavrin
