#pragma once

#include "Media/Video/EncoderOptions.h"
#include "Webrtc/IArchiveRequestHandler.h"

#include <boost/optional.hpp>

#include <memory>

namespace tavrin {
namespace disposable {
class DisposableFactory;
}  // namespace disposable
namespace environment {
class PathNormalizer;
}  // namespace environment
namespace protocol {
namespace sdp {
class SdpMedia;
}  // namespace sdp
}  // namespace protocol
namespace webrtc {
class IStream;
class IStreamManager;
class IStreamSubscription;
}  // namespace webrtc
namespace media {
class ArchivePipelineFactory;

namespace stream {
namespace transcoder {
class Factory;
}  // namespace transcoder
}  // namespace stream
// Serves the archive requests of peer connections: subscribes to the first live remote stream's audio
// tracks and first video track (transcoded to VP8 where the archive needs it), checks that each carries a
// codec an archive holds, and has the archive pipeline factory build the pipeline. Every refusal throws
// TavrinException; so does the factory, which has no container writer.
class ArchiveRequestHandler final : public webrtc::IArchiveRequestHandler {
public:
    ArchiveRequestHandler(const std::shared_ptr<environment::PathNormalizer>& pathNormalizer,
                          const std::shared_ptr<webrtc::IStreamManager>& streamManager,
                          const std::shared_ptr<media::ArchivePipelineFactory>& archivePipelineFactory,
                          const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                          const std::shared_ptr<media::stream::transcoder::Factory>& transcoderFactory)
        : pathNormalizer_(pathNormalizer),
          streamManager_(streamManager),
          archivePipelineFactory_(archivePipelineFactory),
          disposableFactory_(disposableFactory),
          transcoderFactory_(transcoderFactory) {}

    std::vector<std::string> HandleArchiveRequest(const webrtc::ArchiveRequestParametersType& parameters,
                                                  const std::shared_ptr<webrtc::IRtcPeerConnection>& connection,
                                                  std::shared_ptr<webrtc::IArchivePipeline>* pipeline) override;

    const std::shared_ptr<environment::PathNormalizer>& GetPathNormalizer() const { return pathNormalizer_; }
    const std::shared_ptr<webrtc::IStreamManager>& GetStreamManager() const { return streamManager_; }
    const std::shared_ptr<media::ArchivePipelineFactory>& GetArchivePipelineFactory() const {
        return archivePipelineFactory_;
    }
    const std::shared_ptr<const disposable::DisposableFactory>& GetDisposableFactory() const {
        return disposableFactory_;
    }
    const std::shared_ptr<media::stream::transcoder::Factory>& GetTranscoderFactory() const {
        return transcoderFactory_;
    }

private:
    // The stream keeps the subscription until it disposes its disposables.
    std::shared_ptr<webrtc::IStreamSubscription> GetStreamSubscription(
        const std::shared_ptr<webrtc::IStream>& stream) const;
    // Whether the single media section has a VP8 or Opus payload type.
    bool CanBeArchived(const std::shared_ptr<webrtc::IStreamSubscription>& subscription) const;
    // Empty, after a report, when the video would need transcoding that cannot be set up.
    boost::optional<std::shared_ptr<webrtc::IStreamSubscription>> TryGetVideoStreamSubscription(
        const std::shared_ptr<webrtc::IStream>& stream, const std::shared_ptr<protocol::sdp::SdpMedia>& videoMedia,
        const boost::optional<video::FrameRateResampling>& frameRateOptions) const;

    const std::shared_ptr<environment::PathNormalizer> pathNormalizer_;
    const std::shared_ptr<webrtc::IStreamManager> streamManager_;
    const std::shared_ptr<media::ArchivePipelineFactory> archivePipelineFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<media::stream::transcoder::Factory> transcoderFactory_;
};

}  // namespace media
}  // namespace tavrin
