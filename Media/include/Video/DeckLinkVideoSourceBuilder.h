/*
 * Holds the shared collaborators for building DeckLink video sources and hands the base class the
 * name "DeckLinkVideoSourceBuilder". The constructor only stores what it is given, and two of the
 * collaborators, the reader factory and the source options, can be read back through getters.
 * Nothing is reassigned after construction, so a builder keeps the same set of objects for its
 * whole life.
 */
#pragma once

#include "Media/Video/PendingVideoSourceBuilder.h"
#include "Pipeline/PayloadFlows.h"

#include <memory>

namespace tavrin {
namespace environment {
// Forward declarations are enough here, because holding, copying and releasing a shared_ptr does
// not need the complete type; code that calls into these classes must include their headers.
class ITimeProvider;
}  // namespace environment
namespace event {
class EventHandlerFactory;
}  // namespace event
namespace logging {
class Logger;
}  // namespace logging
namespace media {
class DeckLinkMediaSourceOptions;
class DeckLinkMediaSourceReaderFactory;
class PayloadPipelineRenderDeviceFactory;
}  // namespace media
namespace memory {
class BufferFactory;
}  // namespace memory
namespace pipeline {
class PayloadFactory;
// The template parameter list must match that of the real definition, or a source that includes
// both will not compile.
template <typename T>
class PayloadPipelineFactory2;
namespace threading {
class ProducerConsumerThreadFilterBuilderFactory;
}  // namespace threading
}  // namespace pipeline
namespace media {
namespace video {

// Builds video sources captured from a DeckLink card.
class DeckLinkVideoSourceBuilder final : public PendingVideoSourceBuilder {
public:
    // Each pointer is copied, so the builder shares ownership with the caller. None is checked for
    // null here: a null argument is stored as it is and comes back as null from a getter.
    DeckLinkVideoSourceBuilder(
        const std::shared_ptr<DeckLinkMediaSourceReaderFactory>& deckLinkMediaSourceReaderFactory,
        const std::shared_ptr<environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
        const std::shared_ptr<pipeline::PayloadFactory>& payloadFactory,
        const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>&
            payloadPipelineFactory,
        const std::shared_ptr<PayloadPipelineRenderDeviceFactory>& payloadPipelineRenderDeviceFactory,
        const std::shared_ptr<const pipeline::threading::ProducerConsumerThreadFilterBuilderFactory>&
            threadFilterBuilderFactory,
        const std::shared_ptr<event::EventHandlerFactory>& eventHandlerFactory,
        const std::shared_ptr<const DeckLinkMediaSourceOptions>& deckLinkMediaSourceOptions,
        const std::shared_ptr<logging::Logger>& logger)
        : PendingVideoSourceBuilder("DeckLinkVideoSourceBuilder"),
          deckLinkMediaSourceReaderFactory_(deckLinkMediaSourceReaderFactory),
          timeProvider_(timeProvider),
          bufferFactory_(bufferFactory),
          payloadFactory_(payloadFactory),
          payloadPipelineFactory_(payloadPipelineFactory),
          payloadPipelineRenderDeviceFactory_(payloadPipelineRenderDeviceFactory),
          threadFilterBuilderFactory_(threadFilterBuilderFactory),
          eventHandlerFactory_(eventHandlerFactory),
          deckLinkMediaSourceOptions_(deckLinkMediaSourceOptions),
          logger_(logger) {}

    // Returns a reference to the member, valid only while the builder lives; copy the shared_ptr
    // to keep the factory longer.
    const std::shared_ptr<DeckLinkMediaSourceReaderFactory>& GetDeckLinkMediaSourceReaderFactory() const {
        return deckLinkMediaSourceReaderFactory_;
    }
    const std::shared_ptr<const DeckLinkMediaSourceOptions>& GetDeckLinkMediaSourceOptions() const {
        return deckLinkMediaSourceOptions_;
    }

private:
    // The const members fix the pointers, not the objects behind them, and make the builder
    // non-assignable. They are released in reverse order of declaration, the logger first.
    const std::shared_ptr<DeckLinkMediaSourceReaderFactory> deckLinkMediaSourceReaderFactory_;
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>> payloadPipelineFactory_;
    const std::shared_ptr<PayloadPipelineRenderDeviceFactory> payloadPipelineRenderDeviceFactory_;
    const std::shared_ptr<const pipeline::threading::ProducerConsumerThreadFilterBuilderFactory>
        threadFilterBuilderFactory_;
    const std::shared_ptr<event::EventHandlerFactory> eventHandlerFactory_;
    // Pointer to const: the options can be read through the builder but not changed.
    const std::shared_ptr<const DeckLinkMediaSourceOptions> deckLinkMediaSourceOptions_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
