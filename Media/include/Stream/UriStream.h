#pragma once

#include "Common/Threading/SafeStartStop.h"
#include "Media/Stream/StreamAndPayloadProvider.h"

#include <memory>
#include <vector>

namespace tavrin {
namespace media {
class MediaFrameReaderWorker;
class MediaFrameReaderWorkerFactory;

namespace stream {

// The audio and the video of one media URI as two stream origins, each with the provider that reads
// its frames. Made stopped and without workers; Start reads both tracks into their origins, and
// destroying a running stream stops its workers first. The origins outlive it when others hold them.
class UriStream final {
public:
    UriStream(const std::shared_ptr<const MediaFrameReaderWorkerFactory>& mediaFrameReaderWorkerFactory,
              const StreamAndPayloadProvider& audio, const StreamAndPayloadProvider& video);
    ~UriStream();

    // Once: one worker per track, which publishes the provider's payloads on the track's origin at the
    // pace of their time stamps until the end of the URI or the stream's destruction.
    void Start();

    UriStream(const UriStream&) = delete;
    UriStream& operator=(const UriStream&) = delete;

    const StreamAndPayloadProvider& GetAudio() const { return audio_; }
    const StreamAndPayloadProvider& GetVideo() const { return video_; }
    const std::shared_ptr<const MediaFrameReaderWorkerFactory>& GetMediaFrameReaderWorkerFactory() const {
        return mediaFrameReaderWorkerFactory_;
    }
    bool IsStarted() const { return startStop_.IsStarted(); }

private:
    const std::shared_ptr<const MediaFrameReaderWorkerFactory> mediaFrameReaderWorkerFactory_;
    const StreamAndPayloadProvider audio_;
    const StreamAndPayloadProvider video_;
    threading::SafeStartStop startStop_;
    std::vector<std::shared_ptr<MediaFrameReaderWorker>> mediaFrameReaderWorkers_;
};

}  // namespace stream
}  // namespace media
}  // namespace tavrin
