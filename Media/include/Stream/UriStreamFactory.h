#pragma once

#include "Media/Stream/IUriStreamFactory.h"
#include "Pipeline/MediaProtocol.h"
#include "Pipeline/MediaType.h"
#include "Protocol/Sdp/PayloadTypeStruct.h"
#include "Protocol/Sdp/SdpMediaSsrc.h"

#include <cstdint>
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
class IStreamOrigin;
}  // namespace webrtc
namespace media {
class MediaFrameReaderWorkerFactory;
class UriMediaSourceReaderFactory;

namespace stream {
// Makes the streams whose media is read from a URI: one audio and one video origin, registered with
// the stream manager, each with a provider over the one reader of that URI. A stream is handed over
// started; a failed call leaves no origin of its own registered. One thread at a time.
class UriStreamFactory final : public IUriStreamFactory {
public:
    static constexpr uint8_t kDefaultAudioChannels = 1;
    static constexpr uint64_t kDefaultAudioFramesPerSecond = 25;
    static constexpr uint64_t kDefaultVideoFrameRate = 24;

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

    // Throws TavrinException when the URI is not a media URI ("Uri is not set"), when a reader's
    // protocol has no default payload type, or when a description does not parse.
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
    std::shared_ptr<webrtc::IStreamOrigin> CreateStreamOrigin(
        const protocol::sdp::SdpMediaSsrc& ssrc, const pipeline::MediaType& mediaType,
        const pipeline::MediaProtocol& mediaProtocol, const protocol::sdp::PayloadTypeStruct& payloadTypeStruct) const;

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
