#include "Media/Stream/UriStream.h"

#include "Media/IPayloadProvider.h"
#include "Media/MediaFrameReaderWorker.h"
#include "Media/MediaFrameReaderWorkerFactory.h"
#include "Webrtc/IStreamOrigin.h"

namespace tavrin {
namespace media {
namespace stream {

UriStream::UriStream(const std::shared_ptr<const MediaFrameReaderWorkerFactory>& mediaFrameReaderWorkerFactory,
                     const StreamAndPayloadProvider& audio, const StreamAndPayloadProvider& video)
    : mediaFrameReaderWorkerFactory_(mediaFrameReaderWorkerFactory), audio_(audio), video_(video) {}

void UriStream::Start() {
    startStop_.GuardedStart([this] {
        for (const StreamAndPayloadProvider* track : {&audio_, &video_}) {
            const auto worker = mediaFrameReaderWorkerFactory_->Create(
                track->payloadProvider, MediaFrameReaderWorkerFactory::kDefaultReadAheadTime);
            // The origin lives as long as others hold it; a payload after its end goes nowhere.
            const std::weak_ptr<webrtc::IStreamOrigin> weakOrigin = track->streamOrigin;
            worker->Start([weakOrigin](const std::shared_ptr<pipeline::Payload>& payload) {
                if (const auto origin = weakOrigin.lock()) {
                    origin->PublishRtpMessage(payload);
                }
            });
            mediaFrameReaderWorkers_.push_back(worker);
        }
    });
}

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
