#pragma once

#include "Pipeline/PayloadFlows.h"
#include "Pipeline/PayloadIdentifier.h"

#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <set>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace pipeline {
class PayloadFactory;
}  // namespace pipeline
namespace media {
namespace audio {

class IAudioSignalGeneratorFactory;

// Starts a recorded stream on its first video key frame: audio before it is dropped, and the first
// audio of each stream at or after it is preceded by generated audio that fills the time from the key
// frame. Sees the video and the audio of the stream, on one time base.
class PrefillAudioAfterFirstKeyFrameFilter final : public pipeline::ISharedPayloadFilter {
public:
    static constexpr int64_t kNotSet = std::numeric_limits<int64_t>::min();
    static constexpr int64_t kMaxPrefill = 60000000;

    PrefillAudioAfterFirstKeyFrameFilter(const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
                                         const std::shared_ptr<IAudioSignalGeneratorFactory>& signalGeneratorFactory,
                                         const std::shared_ptr<logging::Logger>& logger);

    void Print(std::ostream* stream) const override;
    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override;

private:
    void HandleAudio(const std::shared_ptr<pipeline::Payload>& payload, const pipeline::SharedPayloadSinkHandler& sink);
    std::shared_ptr<pipeline::Payload> Prefill(const std::shared_ptr<pipeline::Payload>& payload,
                                               int64_t keyFrame) const;

    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<IAudioSignalGeneratorFactory> signalGeneratorFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    std::atomic<int64_t> firstKeyFramePlaybackTimeStamp_{kNotSet};
    std::recursive_mutex mutex_;
    std::set<pipeline::PayloadIdentifier> prefilledIdentifiers_;
};

}  // namespace audio
}  // namespace media
}  // namespace tavrin
