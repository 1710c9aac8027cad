#include "Media/Stream/Transcoder/Factory.h"

#include "Media/Stream/Transcoder/AudioFactory.h"
#include "Media/Stream/Transcoder/VideoFactory.h"
#include "Webrtc/IStreamOrigin.h"

namespace tavrin {
namespace media {
namespace stream {
namespace transcoder {

std::shared_ptr<webrtc::IStreamOrigin> Factory::ConvertStream(const std::shared_ptr<webrtc::IStream>& stream,
                                                              const Options& options) const {
    if (const auto* video = std::get_if<VideoOptions>(&options)) {
        return videoFactory_->ConvertStream(stream, *video);
    }
    return audioFactory_->ConvertStream(stream, std::get<AudioOptions>(options));
}

}  // namespace transcoder
}  // namespace stream
}  // namespace media
}  // namespace tavrin
