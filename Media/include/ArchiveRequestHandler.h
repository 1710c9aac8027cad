#pragma once

#include "Webrtc/IArchiveRequestHandler.h"

#include <memory>

namespace tavrin {
namespace disposable {
class DisposableFactory;
}  // namespace disposable
namespace environment {
class PathNormalizer;
}  // namespace environment
namespace webrtc {
class IStreamManager;
}  // namespace webrtc
namespace media {
class ArchivePipelineFactory;

namespace stream {
namespace transcoder {
class Factory;
}  // namespace transcoder
}  // namespace stream
// Serves the archive requests of peer connections.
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

    // Fails: no archive pipeline can be made yet.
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
    const std::shared_ptr<environment::PathNormalizer> pathNormalizer_;
    const std::shared_ptr<webrtc::IStreamManager> streamManager_;
    const std::shared_ptr<media::ArchivePipelineFactory> archivePipelineFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<media::stream::transcoder::Factory> transcoderFactory_;
};

}  // namespace media
}  // namespace tavrin
