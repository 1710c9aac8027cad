#pragma once

#include "Media/Stream/IUriStreamFactory.h"

#include <memory>

namespace tavrin {
namespace disposable {
class DisposableFactory;
}  // namespace disposable
namespace protocol {
namespace sdp {
class SdpStringReaderWriter;
class SsrcGenerator;
}  // namespace sdp
}  // namespace protocol
namespace random {
class AlphaNumericRandomStringGenerator;
}  // namespace random
namespace webrtc {
class IStreamManager;
}  // namespace webrtc
namespace media {
class MediaFrameReaderWorkerFactory;
class UriMediaSourceReaderFactory;

namespace stream {
// Makes the streams whose media is read from a URI.
class UriStreamFactory final : public IUriStreamFactory {
public:
    UriStreamFactory(
        const std::shared_ptr<webrtc::IStreamManager>& streamManager,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<media::UriMediaSourceReaderFactory>& uriMediaSourceReaderFactory,
        const std::shared_ptr<const media::MediaFrameReaderWorkerFactory>& mediaFrameReaderWorkerFactory,
        const std::shared_ptr<protocol::sdp::SsrcGenerator>& ssrcGenerator,
        const std::shared_ptr<random::AlphaNumericRandomStringGenerator>& alphaNumericRandomStringGenerator,
        const std::shared_ptr<protocol::sdp::SdpStringReaderWriter>& sdpStringReaderWriter)
        : streamManager_(streamManager),
          disposableFactory_(disposableFactory),
          uriMediaSourceReaderFactory_(uriMediaSourceReaderFactory),
          mediaFrameReaderWorkerFactory_(mediaFrameReaderWorkerFactory),
          ssrcGenerator_(ssrcGenerator),
          alphaNumericRandomStringGenerator_(alphaNumericRandomStringGenerator),
          sdpStringReaderWriter_(sdpStringReaderWriter) {}

    // Fails: no URI can be read yet.
    std::shared_ptr<UriStream> CreateUriStream(const std::string& uri) const override;

    const std::shared_ptr<webrtc::IStreamManager>& GetStreamManager() const { return streamManager_; }
    const std::shared_ptr<const disposable::DisposableFactory>& GetDisposableFactory() const {
        return disposableFactory_;
    }
    const std::shared_ptr<media::UriMediaSourceReaderFactory>& GetUriMediaSourceReaderFactory() const {
        return uriMediaSourceReaderFactory_;
    }
    const std::shared_ptr<const media::MediaFrameReaderWorkerFactory>& GetMediaFrameReaderWorkerFactory() const {
        return mediaFrameReaderWorkerFactory_;
    }
    const std::shared_ptr<protocol::sdp::SsrcGenerator>& GetSsrcGenerator() const { return ssrcGenerator_; }
    const std::shared_ptr<random::AlphaNumericRandomStringGenerator>& GetAlphaNumericRandomStringGenerator() const {
        return alphaNumericRandomStringGenerator_;
    }
    const std::shared_ptr<protocol::sdp::SdpStringReaderWriter>& GetSdpStringReaderWriter() const {
        return sdpStringReaderWriter_;
    }

private:
    const std::shared_ptr<webrtc::IStreamManager> streamManager_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<media::UriMediaSourceReaderFactory> uriMediaSourceReaderFactory_;
    const std::shared_ptr<const media::MediaFrameReaderWorkerFactory> mediaFrameReaderWorkerFactory_;
    const std::shared_ptr<protocol::sdp::SsrcGenerator> ssrcGenerator_;
    const std::shared_ptr<random::AlphaNumericRandomStringGenerator> alphaNumericRandomStringGenerator_;
    const std::shared_ptr<protocol::sdp::SdpStringReaderWriter> sdpStringReaderWriter_;
};

}  // namespace stream
}  // namespace media
}  // namespace tavrin
