#pragma once

#include "Common/Generic/IFactory.h"
#include "Common/Meta/TypeList.h"
#include "Media/Video/IComposition.h"
#include "Pipeline/PayloadFlows.h"
#include "Protocol/Sdp/SdpMediaSsrc.h"

#include <memory>

namespace tavrin {
namespace webrtc {
class IStreamSubscription;
}  // namespace webrtc
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace logging {
class Logger;
}  // namespace logging
namespace pipeline {
class PayloadFactory;
template <typename T>
class PayloadPipelineFactory2;
}  // namespace pipeline
namespace protocol {
namespace sdp {
class ISdpObjectFactory;
class SsrcGenerator;
}  // namespace sdp
}  // namespace protocol
namespace media {
class MediaSourceRenderDeviceAdapter;
class MuteDetectionFilter;
class PayloadIdentifierFilter;
class ProcessedStreamFactory;
class SetNewTimeStampFilter;

namespace video {
class CompositionStrategyFactory;
class VideoCompositionFilter;

// Composes the latest frames of its attached streams into the frames of one stream of its own, created
// from the first attachment's description. Each attachment runs its payloads through a pipeline of its
// own that ends in the shared filters (identifier gate, composition, new time stamps) and renders into
// the composition stream's source. The pipelines belong to the inputs' subscriptions, not to the
// composition. Has no thread or lock of its own.
class Composition final : public IComposition {
public:
    using MuteDetectionFilterFactory = generic::IFactory<MuteDetectionFilter, meta::TypeList<>>;

    Composition(const CompositionIdentifier& identifier,
                const std::shared_ptr<CompositionStrategyFactory>& compositionStrategyFactory,
                const std::shared_ptr<ProcessedStreamFactory>& processedStreamFactory,
                const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>&
                    payloadPipelineFactory,
                const std::shared_ptr<pipeline::PayloadFactory>& payloadFactory,
                const std::shared_ptr<environment::ITimeProvider>& timeProvider,
                const std::shared_ptr<protocol::sdp::ISdpObjectFactory>& sdpObjectFactory,
                const std::shared_ptr<MuteDetectionFilterFactory>& muteDetectionFilterFactory,
                const std::shared_ptr<logging::Logger>& logger,
                const std::shared_ptr<protocol::sdp::SsrcGenerator>& ssrcGenerator,
                const std::shared_ptr<MediaSourceRenderDeviceAdapter>& mediaSourceAdapter,
                const std::shared_ptr<PayloadIdentifierFilter>& identifierFilter,
                const std::shared_ptr<VideoCompositionFilter>& videoCompositionFilter,
                const std::shared_ptr<SetNewTimeStampFilter>& newTimeStampFilter,
                const std::shared_ptr<Options>& options);

    CompositionIdentifier GetId() const override { return identifier_; }
    boost::optional<std::shared_ptr<webrtc::IStreamOrigin>> TryGetCompositionStream() const override {
        return compositionStream_;
    }
    std::shared_ptr<Options> GetOptions() const override { return options_; }
    const InputStreams& GetInputStreamsInfo() const override { return inputStreams_; }
    void AttachStreamToCompositionStream(const std::shared_ptr<webrtc::IStreamOrigin>& stream, uint32_t orderingIndex,
                                         const boost::optional<FrameInsertionInfo>& frameInsertionInfo) override;
    bool TryUpdateStreamOrderingIndex(const protocol::rtp::StreamIdentifier& stream, uint32_t orderingIndex) override;
    bool TryUpdateFrameInsertionInfo(const protocol::rtp::StreamIdentifier& stream,
                                     const FrameInsertionInfo& frameInsertionInfo) override;
    void UpdateOptions(const std::shared_ptr<Options>& options) override;
    bool TryRemoveStreamFromComposition(const protocol::rtp::StreamIdentifier& stream) override;

    // The SSRC under which the attachment's frames enter the composition.
    pipeline::PayloadIdentifier GetSsrc(const InputStreamInfo& info) const;
    // Lets exactly the attachments' SSRCs through the identifier filter.
    void UpdatePayloadIdentifierFilter() const;

    protocol::sdp::SdpMediaSsrc GetCompositionSsrc() const { return compositionSsrc_; }

private:
    void CreateCompositionStream(const std::shared_ptr<webrtc::IStreamSubscription>& subscription);
    InputStreams::iterator FindEarliest(const protocol::rtp::StreamIdentifier& stream);

    const CompositionIdentifier identifier_;
    const std::shared_ptr<CompositionStrategyFactory> compositionStrategyFactory_;
    const std::shared_ptr<ProcessedStreamFactory> processedStreamFactory_;
    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>> payloadPipelineFactory_;
    const std::shared_ptr<protocol::sdp::ISdpObjectFactory> sdpObjectFactory_;
    const std::shared_ptr<MuteDetectionFilterFactory> muteDetectionFilterFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<protocol::sdp::SsrcGenerator> ssrcGenerator_;
    const std::shared_ptr<MediaSourceRenderDeviceAdapter> mediaSourceAdapter_;
    const std::shared_ptr<PayloadIdentifierFilter> identifierFilter_;
    const std::shared_ptr<VideoCompositionFilter> videoCompositionFilter_;
    const std::shared_ptr<SetNewTimeStampFilter> newTimeStampFilter_;
    const protocol::sdp::SdpMediaSsrc compositionSsrc_;
    std::shared_ptr<Options> options_;
    boost::optional<std::shared_ptr<webrtc::IStreamOrigin>> compositionStream_;
    InputStreams inputStreams_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
