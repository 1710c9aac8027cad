#pragma once

#include "Media/Stream/Transcoder/Options.h"

#include <memory>

namespace tavrin {
namespace webrtc {
class IStream;
class IStreamOrigin;
}  // namespace webrtc
namespace media {
namespace stream {
namespace transcoder {
class AudioFactory;
class VideoFactory;

// Makes transcoders of either media type through the video and the audio transcoder factory.
class Factory final {
public:
    Factory(const std::shared_ptr<media::stream::transcoder::VideoFactory>& videoFactory,
            const std::shared_ptr<media::stream::transcoder::AudioFactory>& audioFactory)
        : videoFactory_(videoFactory), audioFactory_(audioFactory) {}

    // The video factory's conversion for video options, the audio factory's for audio options.
    std::shared_ptr<webrtc::IStreamOrigin> ConvertStream(const std::shared_ptr<webrtc::IStream>& stream,
                                                         const Options& options) const;

    const std::shared_ptr<media::stream::transcoder::VideoFactory>& GetVideoFactory() const { return videoFactory_; }
    const std::shared_ptr<media::stream::transcoder::AudioFactory>& GetAudioFactory() const { return audioFactory_; }

private:
    const std::shared_ptr<media::stream::transcoder::VideoFactory> videoFactory_;
    const std::shared_ptr<media::stream::transcoder::AudioFactory> audioFactory_;
};

}  // namespace transcoder
}  // namespace stream
}  // namespace media
}  // namespace tavrin
