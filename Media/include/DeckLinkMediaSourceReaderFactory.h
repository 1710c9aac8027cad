/*
 * Bundles the ten shared services that capture-card readers work with, among them payload and
 * packet factories, a clock, thread factories and a logger. The constructor takes a share in each
 * one and the getters hand them out again; the class calls none of them itself. No field changes
 * after construction, so the getters may be called in any order.
 */
#pragma once

#include <memory>

namespace tavrin {
namespace environment {
// Forward declarations are enough here because the header only stores, copies and returns
// shared_ptrs, and a shared_ptr fixes its deleter where it is first created. Code that calls
// through a getter's result must include the header of that type itself.
class ITimeProvider;
}  // namespace environment
namespace event {
class EventHandlerFactory;
}  // namespace event
namespace logging {
class Logger;
}  // namespace logging
namespace media {
namespace image {
class BmpDecoder;
}  // namespace image
}  // namespace media
namespace memory {
class BufferFactory;
}  // namespace memory
namespace network {
struct AncillaryDataOptions;
}  // namespace network
namespace pipeline {
class ControlPacketFactory;
class PayloadFactory;
}  // namespace pipeline
namespace threading {
class ProducerConsumerThreadFactory;
class ThreadFactory;
}  // namespace threading
namespace media {

// Makes the readers of capture-card sources.
class DeckLinkMediaSourceReaderFactory final {
public:
    // Copies each pointer into its field, so the factory co-owns the services and the caller may
    // drop its own pointers afterwards. Arguments are not checked: an empty pointer is stored and
    // comes back empty from its getter.
    DeckLinkMediaSourceReaderFactory(
        const std::shared_ptr<pipeline::PayloadFactory>& payloadFactory,
        const std::shared_ptr<pipeline::ControlPacketFactory>& controlPacketFactory,
        const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
        const std::shared_ptr<environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<event::EventHandlerFactory>& eventHandlerFactory,
        const std::shared_ptr<tavrin::threading::ThreadFactory>& threadFactory,
        const std::shared_ptr<tavrin::threading::ProducerConsumerThreadFactory>& producerConsumerThreadFactory,
        const std::shared_ptr<const network::AncillaryDataOptions>& ancillaryDataOptions,
        const std::shared_ptr<media::image::BmpDecoder>& bmpDecoder, const std::shared_ptr<logging::Logger>& logger)
        : payloadFactory_(payloadFactory),
          controlPacketFactory_(controlPacketFactory),
          bufferFactory_(bufferFactory),
          timeProvider_(timeProvider),
          eventHandlerFactory_(eventHandlerFactory),
          threadFactory_(threadFactory),
          producerConsumerThreadFactory_(producerConsumerThreadFactory),
          ancillaryDataOptions_(ancillaryDataOptions),
          bmpDecoder_(bmpDecoder),
          logger_(logger) {}

    // Like the other getters, returns a reference to the field without adding an owner. The
    // reference is valid only while the factory lives; copy the shared_ptr to keep the service
    // longer.
    const std::shared_ptr<pipeline::PayloadFactory>& GetPayloadFactory() const { return payloadFactory_; }
    const std::shared_ptr<pipeline::ControlPacketFactory>& GetControlPacketFactory() const {
        return controlPacketFactory_;
    }
    // The buffer factory and the ancillary data options are shared as const; the other eight
    // services can be modified through their getters.
    const std::shared_ptr<const memory::BufferFactory>& GetBufferFactory() const { return bufferFactory_; }
    const std::shared_ptr<environment::ITimeProvider>& GetTimeProvider() const { return timeProvider_; }
    const std::shared_ptr<event::EventHandlerFactory>& GetEventHandlerFactory() const { return eventHandlerFactory_; }
    const std::shared_ptr<tavrin::threading::ThreadFactory>& GetThreadFactory() const { return threadFactory_; }
    const std::shared_ptr<tavrin::threading::ProducerConsumerThreadFactory>& GetProducerConsumerThreadFactory() const {
        return producerConsumerThreadFactory_;
    }
    const std::shared_ptr<const network::AncillaryDataOptions>& GetAncillaryDataOptions() const {
        return ancillaryDataOptions_;
    }
    const std::shared_ptr<media::image::BmpDecoder>& GetBmpDecoder() const { return bmpDecoder_; }
    const std::shared_ptr<logging::Logger>& GetLogger() const { return logger_; }

private:
    // Const fields rule out assigning one factory to another, while a copied factory shares the
    // same ten services. Fields are released in reverse order, logger_ first and payloadFactory_
    // last.
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<pipeline::ControlPacketFactory> controlPacketFactory_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<tavrin::threading::ThreadFactory> threadFactory_;
    const std::shared_ptr<tavrin::threading::ProducerConsumerThreadFactory> producerConsumerThreadFactory_;
    const std::shared_ptr<const network::AncillaryDataOptions> ancillaryDataOptions_;
    const std::shared_ptr<media::image::BmpDecoder> bmpDecoder_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace media
}  // namespace tavrin
