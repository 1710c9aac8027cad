#pragma once

#include "Common/System/IPrintable.h"
#include "Pipeline/Audio/AudioChannels.h"
#include "Pipeline/MediaProtocol.h"
#include "Pipeline/Payload.h"

#include <boost/optional.hpp>

#include <chrono>
#include <cstdint>
#include <memory>

namespace tavrin {
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace logging {
class Logger;
}  // namespace logging
namespace pipeline {
class PayloadFactory;
}  // namespace pipeline
namespace webrtc {
class IStreamSubscription;
}  // namespace webrtc
namespace media {
namespace audio {

// Tells when a stream's audio has been missing for longer than a threshold, and makes the trigger
// that stands for the missing audio then: an audio payload without data, duration or samples,
// stamped with the current time.
class AudioGapFillTriggerStrategy final : public system::IPrintable {
public:
    // Throws TavrinException when the subscription's description has no media section.
    AudioGapFillTriggerStrategy(const std::chrono::microseconds& maxGapBeforeTrigger,
                                const std::shared_ptr<webrtc::IStreamSubscription>& streamSubscription,
                                const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
                                const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
                                const std::shared_ptr<logging::Logger>& logger);

    void Print(std::ostream* stream) const override;
    void OnNextAudioPayload(const std::shared_ptr<pipeline::Payload>& payload);
    // True with a trigger when one is due; *wait is always the time to wait before asking again.
    bool DoTriggerGapFill(std::shared_ptr<pipeline::Payload>* trigger, std::chrono::microseconds* wait);

private:
    const std::chrono::microseconds maxGapBeforeTrigger_;
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<logging::Logger> logger_;
    boost::optional<std::shared_ptr<pipeline::Payload>> lastAudioPayload_;
    boost::optional<pipeline::Payload::TimeStamp> mostRecentAudioSample_;
    uint64_t currentSsrc_ = 0;
    uint64_t currentSampleRate_ = 0;
    pipeline::audio::AudioChannels currentChannels_ = pipeline::audio::AudioChannels::kMono;
    pipeline::MediaProtocol currentProtocol_ = pipeline::MediaProtocol::kPcm;
    uint64_t nextTriggerSequenceNumber_ = 0;
};

}  // namespace audio
}  // namespace media
}  // namespace tavrin
