#pragma once

#include "Common/Generic/IFactory.h"
#include "Common/Meta/TypeList.h"
#include "Media/Audio/IAudioPipelineBuilder.h"
#include "Media/Audio/IAudioSignalGeneratorFactory.h"
#include "Media/IPayloadPipelineBuilderFactory.h"

#include <memory>

namespace tavrin {
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace event {
class EventHandlerFactory;
}  // namespace event
namespace logging {
class Logger;
}  // namespace logging
namespace memory {
class BufferFactory;
}  // namespace memory
namespace network {
class ITimerFactory;
}  // namespace network
namespace observable {
class ObservableFactory;
}  // namespace observable
namespace pipeline {
class ControlPacketFactory;
class PayloadFactory;
namespace threading {
class ProducerConsumerThreadFilterBuilderFactory;
}  // namespace threading
}  // namespace pipeline
namespace media {
class InvalidRtpTimeStampDetectorFactory;
namespace audio {
class IAudioConverterBuilder;

// Assembles a stream's audio pipeline over a payload pipeline builder factory.
class AudioPipelineBuilder final : public IAudioPipelineBuilder {
public:
    AudioPipelineBuilder(const std::shared_ptr<IPayloadPipelineBuilderFactory>& payloadPipelineBuilderFactory,
                         const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                         const std::shared_ptr<pipeline::PayloadFactory>& payloadFactory,
                         const std::shared_ptr<const pipeline::threading::ProducerConsumerThreadFilterBuilderFactory>&
                             producerConsumerThreadFilterBuilderFactory,
                         const std::shared_ptr<const generic::IFactory<IAudioConverterBuilder, meta::TypeList<>>>&
                             audioConverterBuilderFactory,
                         const std::shared_ptr<IAudioSignalGeneratorFactory>& audioSignalGeneratorFactory,
                         const std::shared_ptr<InvalidRtpTimeStampDetectorFactory>& invalidRtpTimeStampDetectorFactory,
                         const std::shared_ptr<network::ITimerFactory>& timerFactory,
                         const std::shared_ptr<environment::ITimeProvider>& timeProvider,
                         const std::shared_ptr<event::EventHandlerFactory>& eventHandlerFactory,
                         const std::shared_ptr<pipeline::ControlPacketFactory>& controlPacketFactory,
                         const std::shared_ptr<observable::ObservableFactory>& observableFactory,
                         const std::shared_ptr<logging::Logger>& logger)
        : payloadPipelineBuilderFactory_(payloadPipelineBuilderFactory),
          bufferFactory_(bufferFactory),
          payloadFactory_(payloadFactory),
          producerConsumerThreadFilterBuilderFactory_(producerConsumerThreadFilterBuilderFactory),
          audioConverterBuilderFactory_(audioConverterBuilderFactory),
          audioSignalGeneratorFactory_(audioSignalGeneratorFactory),
          invalidRtpTimeStampDetectorFactory_(invalidRtpTimeStampDetectorFactory),
          timerFactory_(timerFactory),
          timeProvider_(timeProvider),
          eventHandlerFactory_(eventHandlerFactory),
          controlPacketFactory_(controlPacketFactory),
          observableFactory_(observableFactory),
          logger_(logger) {}

    const std::shared_ptr<IPayloadPipelineBuilderFactory>& GetPayloadPipelineBuilderFactory() const {
        return payloadPipelineBuilderFactory_;
    }
    const std::shared_ptr<const memory::BufferFactory>& GetBufferFactory() const { return bufferFactory_; }
    const std::shared_ptr<pipeline::PayloadFactory>& GetPayloadFactory() const { return payloadFactory_; }
    const std::shared_ptr<const pipeline::threading::ProducerConsumerThreadFilterBuilderFactory>&
    GetProducerConsumerThreadFilterBuilderFactory() const {
        return producerConsumerThreadFilterBuilderFactory_;
    }
    const std::shared_ptr<const generic::IFactory<IAudioConverterBuilder, meta::TypeList<>>>&
    GetAudioConverterBuilderFactory() const {
        return audioConverterBuilderFactory_;
    }
    const std::shared_ptr<IAudioSignalGeneratorFactory>& GetAudioSignalGeneratorFactory() const {
        return audioSignalGeneratorFactory_;
    }
    const std::shared_ptr<InvalidRtpTimeStampDetectorFactory>& GetInvalidRtpTimeStampDetectorFactory() const {
        return invalidRtpTimeStampDetectorFactory_;
    }
    const std::shared_ptr<network::ITimerFactory>& GetTimerFactory() const { return timerFactory_; }
    const std::shared_ptr<environment::ITimeProvider>& GetTimeProvider() const { return timeProvider_; }
    const std::shared_ptr<event::EventHandlerFactory>& GetEventHandlerFactory() const { return eventHandlerFactory_; }
    const std::shared_ptr<pipeline::ControlPacketFactory>& GetControlPacketFactory() const {
        return controlPacketFactory_;
    }
    const std::shared_ptr<observable::ObservableFactory>& GetObservableFactory() const { return observableFactory_; }
    const std::shared_ptr<logging::Logger>& GetLogger() const { return logger_; }

private:
    const std::shared_ptr<IPayloadPipelineBuilderFactory> payloadPipelineBuilderFactory_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<const pipeline::threading::ProducerConsumerThreadFilterBuilderFactory>
        producerConsumerThreadFilterBuilderFactory_;
    const std::shared_ptr<const generic::IFactory<IAudioConverterBuilder, meta::TypeList<>>>
        audioConverterBuilderFactory_;
    const std::shared_ptr<IAudioSignalGeneratorFactory> audioSignalGeneratorFactory_;
    const std::shared_ptr<InvalidRtpTimeStampDetectorFactory> invalidRtpTimeStampDetectorFactory_;
    const std::shared_ptr<network::ITimerFactory> timerFactory_;
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<pipeline::ControlPacketFactory> controlPacketFactory_;
    const std::shared_ptr<observable::ObservableFactory> observableFactory_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace audio
}  // namespace media
}  // namespace tavrin
