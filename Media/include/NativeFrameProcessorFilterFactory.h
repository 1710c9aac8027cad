#pragma once

#include "Common/Generic/IFactory.h"
#include "Common/Meta/TypeList.h"
#include "Media/INativeFrameProcessorFilterFactory.h"
#include "Pipeline/MediaProtocol.h"

#include <memory>

namespace tavrin {
namespace disposable {
class DisposableFactory;
}  // namespace disposable
namespace event {
class EventHandlerFactory;
}  // namespace event
namespace media {
class INativeFrameToPayloadConverterStrategy;
class IPayloadToNativeFrameConverterStrategy;
}  // namespace media
namespace pipeline {
class PayloadFactory;
namespace threading {
class ProducerConsumerThreadFilterBuilderFactory;
}  // namespace threading
}  // namespace pipeline
namespace media {

// Makes the filters that hand a pipeline's payloads to native frame processing and back, converting
// with the strategies its two factories make. Collaborators are released in reverse order.
class NativeFrameProcessorFilterFactory final : public INativeFrameProcessorFilterFactory {
public:
    NativeFrameProcessorFilterFactory(
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<event::EventHandlerFactory>& eventHandlerFactory,
        const std::shared_ptr<pipeline::PayloadFactory>& payloadFactory,
        const std::shared_ptr<const pipeline::threading::ProducerConsumerThreadFilterBuilderFactory>&
            threadFilterBuilderFactory,
        const std::shared_ptr<const generic::IFactory<INativeFrameToPayloadConverterStrategy, meta::TypeList<>>>&
            nativeFrameToPayloadConverterStrategyFactory,
        const std::shared_ptr<const generic::IFactory<IPayloadToNativeFrameConverterStrategy, meta::TypeList<>>>&
            payloadToNativeFrameConverterStrategyFactory)
        : disposableFactory_(disposableFactory),
          eventHandlerFactory_(eventHandlerFactory),
          payloadFactory_(payloadFactory),
          threadFilterBuilderFactory_(threadFilterBuilderFactory),
          nativeFrameToPayloadConverterStrategyFactory_(nativeFrameToPayloadConverterStrategyFactory),
          payloadToNativeFrameConverterStrategyFactory_(payloadToNativeFrameConverterStrategyFactory) {}

    // A bypass around a thread stage that raises one native frame notification per raw payload while the
    // observer has native frame listeners; every other payload passes on the delivering thread.
    std::shared_ptr<pipeline::ISharedPayloadFilter> CreateFilter(
        const std::shared_ptr<IPayloadPipelineObserver>& observer,
        const std::shared_ptr<MaxTotalDurationObservable>& maxTotalDuration,
        std::unique_ptr<disposable::IDisposable>* disposable) const override;

    // True for uncompressed video and audio, between the range markers.
    static bool IsRawMediaProtocol(pipeline::MediaProtocol protocol);

    const std::shared_ptr<const generic::IFactory<INativeFrameToPayloadConverterStrategy, meta::TypeList<>>>&
    GetNativeFrameToPayloadConverterStrategyFactory() const {
        return nativeFrameToPayloadConverterStrategyFactory_;
    }
    const std::shared_ptr<const generic::IFactory<IPayloadToNativeFrameConverterStrategy, meta::TypeList<>>>&
    GetPayloadToNativeFrameConverterStrategyFactory() const {
        return payloadToNativeFrameConverterStrategyFactory_;
    }

private:
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<const pipeline::threading::ProducerConsumerThreadFilterBuilderFactory>
        threadFilterBuilderFactory_;
    const std::shared_ptr<const generic::IFactory<INativeFrameToPayloadConverterStrategy, meta::TypeList<>>>
        nativeFrameToPayloadConverterStrategyFactory_;
    const std::shared_ptr<const generic::IFactory<IPayloadToNativeFrameConverterStrategy, meta::TypeList<>>>
        payloadToNativeFrameConverterStrategyFactory_;
};

}  // namespace media
}  // namespace tavrin
