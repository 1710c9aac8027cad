#include "Webrtc/RtcpDestinationPipelineHeadFactory.h"

#include "Common/Disposable/DisposableWrapper.h"
#include "Common/System/Checks.h"
#include "Protocol/Sdp/SdpAccessHelper.h"
#include "Webrtc/StreamOriginToRtcpDestinationOriginAdapter.h"
#include "Webrtc/StreamSubscriptionToRtcpDestinationSubscriptionAdapter.h"

namespace tavrin {
namespace webrtc {

namespace sdp = protocol::sdp;

namespace {

// Holds the thread-dispatched decorator for as long as the section keeps it.
class KeptDecorator final : public disposable::IDisposable {
public:
    explicit KeptDecorator(std::shared_ptr<IStreamOrigin> decorator) : decorator_(std::move(decorator)) {}
    std::unique_ptr<disposable::IDisposable> Clone() const override {
        std::lock_guard<std::mutex> lock(mutex_);
        return std::make_unique<KeptDecorator>(decorator_);
    }
    void Dispose() override {
        std::shared_ptr<IStreamOrigin> released;
        std::lock_guard<std::mutex> lock(mutex_);
        released.swap(decorator_);
    }

private:
    mutable std::mutex mutex_;
    std::shared_ptr<IStreamOrigin> decorator_;
};

}  // namespace

RtcpDestinationPipelineHeadFactory::RtcpDestinationPipelineHeadFactory(
    const std::shared_ptr<const IRtcpDestinationPipelineHeadCreator>& creator,
    const std::shared_ptr<ThreadDispatchedStreamManager>& threadDispatchedStreamManager,
    const std::shared_ptr<const StreamAdapterFactory>& streamAdapterFactory, std::function<uint32_t()> randomSsrc,
    const std::shared_ptr<logging::Logger>& logger, const protocol::bitrate::BitRateControlsType& controls)
    : creator_(creator),
      threadDispatchedStreamManager_(threadDispatchedStreamManager),
      streamAdapterFactory_(streamAdapterFactory),
      randomSsrc_(std::move(randomSsrc)),
      logger_(logger),
      controls_(controls) {}

std::shared_ptr<logging::Logger> RtcpDestinationPipelineHeadFactory::HeadLogger(
    const std::shared_ptr<logging::Logger>& logger) const {
    return std::make_shared<logging::Logger>(logger_->GetName(), logger->GetKey(), logger->IgnoresKeyReduction());
}

uint32_t RtcpDestinationPipelineHeadFactory::DrawSsrc() const {
    std::lock_guard<std::mutex> lock(randomMutex_);
    return randomSsrc_();
}

std::shared_ptr<IRtcpDestinationPipelineHead> RtcpDestinationPipelineHeadFactory::CreateRtcpPipelineHead(
    const std::shared_ptr<sdp::SdpMedia>& streamMedia, const std::shared_ptr<sdp::SdpMedia>& localMedia,
    const std::shared_ptr<sdp::SdpMedia>& remoteMedia,
    const std::shared_ptr<protocol::rtcp::IRtcpDestinationOriginPipelineHeadInitialization>& initialization,
    const std::shared_ptr<IStreamOrigin>& origin, const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher,
    const std::shared_ptr<protocol::rtp::RtpStatisticsKeyLookup>& keyLookup,
    const std::shared_ptr<const RtpTimeSeriesBuilderFactory>& rtpTimeSeriesBuilderFactory,
    const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory,
    const std::shared_ptr<logging::Logger>& logger) const {
    const auto headLogger = HeadLogger(logger);
    auto controls = controls_;
    if (const auto bitRate = sdp::SdpAccessHelper::TryGetBitRate(streamMedia)) {
        controls.MaximumBitRateInBps = *bitRate;
    }
    const auto decorator =
        threadDispatchedStreamManager_->GetOrCreateThreadDispatchedStreamOrigin(origin, dispatcher, headLogger);
    remoteMedia->AddDisposableRegistration(std::make_unique<KeptDecorator>(decorator));
    const auto adapter = std::make_shared<StreamOriginToRtcpDestinationOriginAdapter>(decorator);

    // A receive-only section reports as the SSRC it announces; any other draws one.
    sdp::SdpMediaSsrc senderSsrc = 0;
    const bool receiveOnly = localMedia->ContainsAttributeLines(sdp::SdpAttributeValueType::kRecvOnly) &&
                             !localMedia->ContainsAttributeLines(sdp::SdpAttributeValueType::kSendOnly);
    if (!receiveOnly || !sdp::SdpAccessHelper::TryGetSsrc(localMedia, &senderSsrc)) {
        senderSsrc = DrawSsrc();
    }
    return creator_->CreateRtcpDestinationOriginPipelineHead(
        origin->GetStreamId(), senderSsrc, initialization, adapter, localMedia, remoteMedia, keyLookup,
        rtpTimeSeriesBuilderFactory, timeSeriesBuilderFactory, controls, headLogger);
}

std::shared_ptr<IRtcpDestinationPipelineHead> RtcpDestinationPipelineHeadFactory::CreateRtcpPipelineHead(
    const std::shared_ptr<sdp::SdpMedia>& streamMedia, const std::shared_ptr<sdp::SdpMedia>& localMedia,
    const std::shared_ptr<sdp::SdpMedia>& remoteMedia,
    const std::shared_ptr<protocol::rtcp::IRtcpDestinationSubscriptionPipelineHeadInitialization>& initialization,
    const std::shared_ptr<IStreamSubscription>& subscription,
    const std::shared_ptr<time::INtpTimeStampConverter>& ntpTimeStampConverter,
    const std::shared_ptr<protocol::rtp::RtpStatisticsKeyLookup>& keyLookup,
    const std::shared_ptr<const RtpTimeSeriesBuilderFactory>& rtpTimeSeriesBuilderFactory,
    const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory,
    const std::shared_ptr<logging::Logger>& logger) const {
    const auto headLogger = HeadLogger(logger);
    const auto ssrcs = sdp::SdpAccessHelper::GetSsrcs(streamMedia);
    TAVRIN_CHECK_FORMAT(!ssrcs.empty(), "Expected stream Sdp to contain SSRCs but it didn't");
    const auto destination = std::make_shared<StreamSubscriptionToRtcpDestinationSubscriptionAdapter>(subscription);
    const auto source = streamAdapterFactory_->CreateStreamSubscriptionToRtcpSourceSubscriptionAdapter(subscription);
    // The sender reports of a sent stream carry its media SSRC (RFC 3550 6.4.1): peers match them to the
    // RTP for round-trip time and lip sync.
    const uint32_t senderSsrc = ssrcs.front();
    return creator_->CreateRtcpDestinationSubscriptionPipelineHead(
        subscription->GetStreamSubscriptionId(), senderSsrc, std::vector<uint32_t>(ssrcs.begin(), ssrcs.end()),
        initialization, destination, source, localMedia, remoteMedia, keyLookup, ntpTimeStampConverter,
        rtpTimeSeriesBuilderFactory, timeSeriesBuilderFactory, headLogger);
}

}  // namespace webrtc
}  // namespace tavrin
