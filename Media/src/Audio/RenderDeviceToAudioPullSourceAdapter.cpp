#include "Media/Audio/RenderDeviceToAudioPullSourceAdapter.h"

#include "Media/Audio/AudioPlaybackQueue.h"

#include "Pipeline/MediaType.h"
#include "Pipeline/Payload.h"

namespace tavrin {
namespace media {
namespace audio {

bool RenderDeviceToAudioPullSourceAdapter::TryCopyTo(void* destination, size_t numberOfBytes) {
    return queue_->TryCopyTo(destination, numberOfBytes);
}

size_t RenderDeviceToAudioPullSourceAdapter::GetNumberOfBytesAvailable() const {
    return queue_->GetNumberOfBytesAvailable();
}

void RenderDeviceToAudioPullSourceAdapter::Render(const std::shared_ptr<pipeline::Payload>& payload) {
    if (payload->GetMediaType() != pipeline::MediaType::kAudio) {
        return;
    }
    queue_->TryPush(payload);
}

}  // namespace audio
}  // namespace media
}  // namespace tavrin
