#include "Media/Stream/UriStream.h"

#include "Media/IPayloadProvider.h"
#include "Media/MediaFrameReaderWorker.h"
#include "Webrtc/IStreamOrigin.h"

namespace tavrin {
namespace media {
namespace stream {

UriStream::UriStream(const std::shared_ptr<const MediaFrameReaderWorkerFactory>& mediaFrameReaderWorkerFactory,
                     const StreamAndPayloadProvider& audio, const StreamAndPayloadProvider& video)
    : mediaFrameReaderWorkerFactory_(mediaFrameReaderWorkerFactory), audio_(audio), video_(video) {}

UriStream::~UriStream() {
    // Nothing to do unless started: a stop is claimed from construction on.
    startStop_.GuardedStop([this] {
        for (const auto& worker : mediaFrameReaderWorkers_) {
            worker->Stop();
        }
    });
}

}  // namespace stream
}  // namespace media
}  // namespace tavrin
