#pragma once

#include "Common/Generic/IFactory.h"
#include "Common/Meta/TypeList.h"

#include <memory>

namespace tavrin {
namespace environment {
class IDeviceInfoProvider;
class ITimeProvider;
}  // namespace environment
namespace logging {
class Logger;
}  // namespace logging
namespace math {
class ThroughputCalculatorsFactory;
}  // namespace math
namespace memory {
class BufferFactory;
}  // namespace memory
namespace os {
namespace event {
class IApplicationStatusChangeNotifier;
}  // namespace event
}  // namespace os
namespace pipeline {
class ControlPacketFactory;
class PayloadFactory;
namespace video {
class KeyFrameRequestThrottlingPayloadFilterFactory;
}  // namespace video
}  // namespace pipeline
namespace threading {
class IDispatcherFactory;
}  // namespace threading
namespace media {
class IPayloadToNativeFrameConverterStrategy;
namespace video {

// Assembles the codec filter chains of video pipelines.
class CodecFiltersFactory final {
public:
    CodecFiltersFactory(
        const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
        const std::shared_ptr<pipeline::PayloadFactory>& payloadFactory,
        const std::shared_ptr<pipeline::video::KeyFrameRequestThrottlingPayloadFilterFactory>&
            keyFrameRequestThrottlingPayloadFilterFactory,
        const std::shared_ptr<environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<pipeline::ControlPacketFactory>& controlPacketFactory,
        const std::shared_ptr<environment::IDeviceInfoProvider>& deviceInfoProvider,
        const std::shared_ptr<const generic::IFactory<IPayloadToNativeFrameConverterStrategy, meta::TypeList<>>>&
            payloadToNativeFrameConverterStrategyFactory,
        const std::shared_ptr<const math::ThroughputCalculatorsFactory>& throughputCalculatorsFactory,
        const std::shared_ptr<os::event::IApplicationStatusChangeNotifier>& applicationStatusChangeNotifier,
        const std::shared_ptr<threading::IDispatcherFactory>& dispatcherFactory,
        const std::shared_ptr<logging::Logger>& logger)
        : bufferFactory_(bufferFactory),
          payloadFactory_(payloadFactory),
          keyFrameRequestThrottlingPayloadFilterFactory_(keyFrameRequestThrottlingPayloadFilterFactory),
          timeProvider_(timeProvider),
          controlPacketFactory_(controlPacketFactory),
          deviceInfoProvider_(deviceInfoProvider),
          payloadToNativeFrameConverterStrategyFactory_(payloadToNativeFrameConverterStrategyFactory),
          throughputCalculatorsFactory_(throughputCalculatorsFactory),
          applicationStatusChangeNotifier_(applicationStatusChangeNotifier),
          dispatcherFactory_(dispatcherFactory),
          logger_(logger) {}

    const std::shared_ptr<const memory::BufferFactory>& GetBufferFactory() const { return bufferFactory_; }
    const std::shared_ptr<pipeline::PayloadFactory>& GetPayloadFactory() const { return payloadFactory_; }
    const std::shared_ptr<pipeline::video::KeyFrameRequestThrottlingPayloadFilterFactory>&
    GetKeyFrameRequestThrottlingPayloadFilterFactory() const {
        return keyFrameRequestThrottlingPayloadFilterFactory_;
    }
    const std::shared_ptr<environment::ITimeProvider>& GetTimeProvider() const { return timeProvider_; }
    const std::shared_ptr<pipeline::ControlPacketFactory>& GetControlPacketFactory() const {
        return controlPacketFactory_;
    }
    const std::shared_ptr<environment::IDeviceInfoProvider>& GetDeviceInfoProvider() const {
        return deviceInfoProvider_;
    }
    const std::shared_ptr<const generic::IFactory<IPayloadToNativeFrameConverterStrategy, meta::TypeList<>>>&
    GetPayloadToNativeFrameConverterStrategyFactory() const {
        return payloadToNativeFrameConverterStrategyFactory_;
    }
    const std::shared_ptr<const math::ThroughputCalculatorsFactory>& GetThroughputCalculatorsFactory() const {
        return throughputCalculatorsFactory_;
    }
    const std::shared_ptr<os::event::IApplicationStatusChangeNotifier>& GetApplicationStatusChangeNotifier() const {
        return applicationStatusChangeNotifier_;
    }
    const std::shared_ptr<threading::IDispatcherFactory>& GetDispatcherFactory() const { return dispatcherFactory_; }
    const std::shared_ptr<logging::Logger>& GetLogger() const { return logger_; }

private:
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<pipeline::video::KeyFrameRequestThrottlingPayloadFilterFactory>
        keyFrameRequestThrottlingPayloadFilterFactory_;
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<pipeline::ControlPacketFactory> controlPacketFactory_;
    const std::shared_ptr<environment::IDeviceInfoProvider> deviceInfoProvider_;
    const std::shared_ptr<const generic::IFactory<IPayloadToNativeFrameConverterStrategy, meta::TypeList<>>>
        payloadToNativeFrameConverterStrategyFactory_;
    const std::shared_ptr<const math::ThroughputCalculatorsFactory> throughputCalculatorsFactory_;
    const std::shared_ptr<os::event::IApplicationStatusChangeNotifier> applicationStatusChangeNotifier_;
    const std::shared_ptr<threading::IDispatcherFactory> dispatcherFactory_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
