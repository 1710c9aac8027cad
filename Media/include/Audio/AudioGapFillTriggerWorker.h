#pragma once

#include "Pipeline/Payload.h"
#include "Pipeline/Threading/IBufferWorker.h"

#include <boost/optional.hpp>

#include <chrono>
#include <cstdint>
#include <limits>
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
namespace audio {
class IAudioRtpTimeStampCalculator;
}  // namespace audio
}  // namespace pipeline
namespace media {
class IRenderDevice;
namespace audio {

class AudioGapFillTriggerStrategy;

// On the consumer thread of an archive's audio: waits for the audio start, drops audio that is early
// or overlaps what it produced, renumbers audio and gives it RTP time from media time, and emits the
// strategy's gap fill triggers when they are due. Everything goes to the render device.
class AudioGapFillTriggerWorker final : public pipeline::threading::IBufferWorker {
public:
    AudioGapFillTriggerWorker(const std::shared_ptr<pipeline::audio::IAudioRtpTimeStampCalculator>& calculator,
                              const std::shared_ptr<AudioGapFillTriggerStrategy>& strategy,
                              const std::shared_ptr<IRenderDevice>& renderDevice,
                              const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
                              const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
                              const std::shared_ptr<logging::Logger>& logger);

    void ProcessIncomingPayload(
        const std::shared_ptr<pipeline::Payload>& payload,
        const pipeline::MediaSinkHandler2<const std::shared_ptr<pipeline::Payload>&>& sink) override;
    bool ShouldScheduleOverDuePayloadDelegate() const override { return true; }
    void SendOverduePayloads() override {}
    // Emits a trigger when one is due; empty until the audio start.
    boost::optional<std::chrono::microseconds> GetTimeUntilNextOverduePayload() const override;
    void Print(std::ostream* stream) const override;

private:
    void ProduceAudioPayload(const std::shared_ptr<pipeline::Payload>& payload) const;

    const std::shared_ptr<pipeline::audio::IAudioRtpTimeStampCalculator> calculator_;
    const std::shared_ptr<AudioGapFillTriggerStrategy> strategy_;
    const std::shared_ptr<IRenderDevice> renderDevice_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    pipeline::Payload::TimeStamp streamStartTime_{std::numeric_limits<int64_t>::max()};
    bool started_ = false;
    // Triggers are produced from the const query of the thread's wait.
    mutable uint64_t nextSequenceNumber_ = 0;
    mutable boost::optional<pipeline::Payload::TimeStamp> endOfLastProducedSample_;
};

}  // namespace audio
}  // namespace media
}  // namespace tavrin
