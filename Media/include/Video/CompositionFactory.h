/*
 * Makes video compositions and keeps the collaborators they are built from. The constructor stores
 * what it is given and creates two more objects itself, an intensity detection strategy and a
 * factory of mute detection filters that uses it, so these two live as long as the factory or
 * anyone who copied their pointers. CreateComposition then works from these members and the
 * caller's identifier and options. The factory has no member that records the compositions it
 * made, so whoever receives one is responsible for keeping it.
 */
#pragma once

#include "Common/Generic/TrivialFactory.h"
#include "Media/CompositionIdentifier.h"
#include "Media/MuteDetectionFilter.h"
#include "Media/Video/IComposition.h"
#include "Media/Video/VideoIntensityDetectionStrategy.h"
#include "Pipeline/PayloadFlows.h"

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
namespace pipeline {
class ControlPacketFactory;
class PayloadFactory;
// Only shared pointers to one instantiation appear in this header, so the declaration is enough.
// Its parameter list has to stay the same as that of the template's definition.
template <typename T>
class PayloadPipelineFactory2;
}  // namespace pipeline
namespace protocol {
namespace sdp {
class ISdpObjectFactory;
}  // namespace sdp
}  // namespace protocol
namespace media {
class ProcessedStreamFactory;

namespace video {
class CompositionStrategyFactory;

// Builds video compositions. Each composition detects muted inputs through filters made by one factory that
// shares one video intensity detection strategy.
class CompositionFactory final {
public:
    // The filter factory is built from the member intensityDetectionStrategy_, not from a
    // parameter, so that member must already be set; this holds because it is declared before
    // muteDetectionFilterFactory_. The alias MuteDetectionFilterFactory can be used here although
    // it is declared further down, as constructor initialisers are compiled as if the class were
    // complete.
    CompositionFactory(const std::shared_ptr<media::video::CompositionStrategyFactory>& compositionStrategyFactory,
                       const std::shared_ptr<media::ProcessedStreamFactory>& processedStreamFactory,
                       const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>&
                           payloadPipelineFactory,
                       const std::shared_ptr<pipeline::PayloadFactory>& payloadFactory,
                       const std::shared_ptr<event::EventHandlerFactory>& eventHandlerFactory,
                       const std::shared_ptr<environment::ITimeProvider>& timeProvider,
                       const std::shared_ptr<pipeline::ControlPacketFactory>& controlPacketFactory,
                       const std::shared_ptr<protocol::sdp::ISdpObjectFactory>& sdpObjectFactory,
                       const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                       const std::shared_ptr<logging::Logger>& logger)
        : compositionStrategyFactory_(compositionStrategyFactory),
          processedStreamFactory_(processedStreamFactory),
          payloadPipelineFactory_(payloadPipelineFactory),
          payloadFactory_(payloadFactory),
          eventHandlerFactory_(eventHandlerFactory),
          timeProvider_(timeProvider),
          controlPacketFactory_(controlPacketFactory),
          sdpObjectFactory_(sdpObjectFactory),
          bufferFactory_(bufferFactory),
          logger_(logger),
          intensityDetectionStrategy_(std::make_shared<VideoIntensityDetectionStrategy>(bufferFactory)),
          muteDetectionFilterFactory_(std::make_shared<MuteDetectionFilterFactory>(intensityDetectionStrategy_,
                                                                                   controlPacketFactory, logger)) {}

    using MuteDetectionFilterFactory = generic::TrivialFactory<
        MuteDetectionFilter, MuteDetectionFilter,
        meta::TypeList<std::shared_ptr<IIntensityDetectionStrategy>, std::shared_ptr<pipeline::ControlPacketFactory>,
                       std::shared_ptr<logging::Logger>>,
        meta::TypeList<>>;

    // A composition with no input yet; throws TavrinException for options whose layout it does not know.
    std::shared_ptr<IComposition> CreateComposition(const CompositionIdentifier& identifier,
                                                    const IComposition::Options& options) const;

    // Hands out the interface; the concrete VideoIntensityDetectionStrategy is named only in the
    // constructor. This is the same object the mute detection filters work with, so it is not a
    // private copy for the caller.
    const std::shared_ptr<IIntensityDetectionStrategy>& GetIntensityDetectionStrategy() const {
        return intensityDetectionStrategy_;
    }
    // The strategy, control packet factory and logger are bound when this factory is constructed,
    // and its second type list is empty. Whoever creates a filter through it therefore supplies no
    // arguments.
    const std::shared_ptr<MuteDetectionFilterFactory>& GetMuteDetectionFilterFactory() const {
        return muteDetectionFilterFactory_;
    }

    // This getter and those below return references to the members, without touching the reference
    // count. Copy the shared pointer if the object has to outlive the factory.
    const std::shared_ptr<media::video::CompositionStrategyFactory>& GetCompositionStrategyFactory() const {
        return compositionStrategyFactory_;
    }
    const std::shared_ptr<media::ProcessedStreamFactory>& GetProcessedStreamFactory() const {
        return processedStreamFactory_;
    }
    // The pipeline factory is shared as const, so callers can reach only its const methods. It is
    // the instantiation for SharedPayloadFlow, the flow type whose payloads are passed on by
    // shared pointer.
    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>&
    GetPayloadPipelineFactory() const {
        return payloadPipelineFactory_;
    }
    const std::shared_ptr<pipeline::PayloadFactory>& GetPayloadFactory() const { return payloadFactory_; }
    const std::shared_ptr<event::EventHandlerFactory>& GetEventHandlerFactory() const { return eventHandlerFactory_; }
    const std::shared_ptr<environment::ITimeProvider>& GetTimeProvider() const { return timeProvider_; }
    const std::shared_ptr<pipeline::ControlPacketFactory>& GetControlPacketFactory() const {
        return controlPacketFactory_;
    }
    const std::shared_ptr<protocol::sdp::ISdpObjectFactory>& GetSdpObjectFactory() const { return sdpObjectFactory_; }
    const std::shared_ptr<const memory::BufferFactory>& GetBufferFactory() const { return bufferFactory_; }
    const std::shared_ptr<logging::Logger>& GetLogger() const { return logger_; }

private:
    // The first ten members follow the order of the constructor's parameters, which keeps the
    // initialiser list and the real order of initialisation the same. The pointers are const and
    // cannot be changed later, though the objects behind them may change unless the pointee is
    // const too.
    const std::shared_ptr<media::video::CompositionStrategyFactory> compositionStrategyFactory_;
    const std::shared_ptr<media::ProcessedStreamFactory> processedStreamFactory_;
    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>> payloadPipelineFactory_;
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<pipeline::ControlPacketFactory> controlPacketFactory_;
    const std::shared_ptr<protocol::sdp::ISdpObjectFactory> sdpObjectFactory_;
    // The intensity detection strategy is made from the same buffer factory, so replacing what is
    // passed in changes the buffers of mute detection as well.
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    // Has to stay above muteDetectionFilterFactory_. Were the two lines swapped, the filter
    // factory would be given a shared pointer that has not been constructed yet, which is
    // undefined behaviour.
    const std::shared_ptr<IIntensityDetectionStrategy> intensityDetectionStrategy_;
    // One factory serves all compositions made here, so their mute detection filters have the
    // strategy in common. Any state added to that strategy would be shared between compositions
    // and would need to allow for that.
    const std::shared_ptr<MuteDetectionFilterFactory> muteDetectionFilterFactory_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
