#pragma once

#include "Media/Video/AspectRatioMode.h"
#include "Media/Video/IVideoRenderDevice.h"

#include "Common/Observable/IObservable.h"
#include "Pipeline/MediaProtocol.h"
#include "Pipeline/Video/Dimensions.h"

#include <boost/optional.hpp>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>

namespace tavrin {
namespace disposable {
class IDisposable;
}  // namespace disposable
namespace logging {
class Logger;
}  // namespace logging
namespace memory {
class BufferFactory;
}  // namespace memory
namespace observable {
class ObservableFactory;
}  // namespace observable
namespace os {
namespace event {
class IApplicationStatusChangeNotifier;
}  // namespace event
}  // namespace os
namespace threading {
class ThreadsafeDispatcher;
template <typename TDispatcher>
class WaitableDispatcher;
}  // namespace threading

namespace media {
class IPayloadToNativeFrameConverterStrategy;
class IRenderDeviceState;

namespace platform {
namespace display {
class PixelBufferPool;
class SampleBufferDisplayLayer;
}  // namespace display
}  // namespace platform

namespace video {
class NativeRenderLayerReference;

namespace apple {
class CaLayerBoundsChangeListener;
class IAppleVideoPayloadToNativeFrameConverterStrategy;
class CaLayerWithSublayer;

// Shows decoded NV12 video on a sample-buffer display layer: each frame is copied into a pixel buffer
// of the device's pool and enqueued for immediate display. The layer lives on the main queue: it is
// made there, handed to the application's callback or hosted in the application's layer, torn down
// while the application is inactive and rebuilt when it fails.
class AvFoundationVideoRenderDevice final : public IVideoRenderDevice,
                                            public std::enable_shared_from_this<AvFoundationVideoRenderDevice> {
public:
    using Dispatcher = threading::WaitableDispatcher<threading::ThreadsafeDispatcher>;
    using DimensionsObservable = observable::IObservable<pipeline::video::Dimensions, std::exception>;
    using AspectRatioModeObservable = observable::IObservable<AspectRatioMode, std::exception>;

    static std::shared_ptr<AvFoundationVideoRenderDevice> CreateWithCallback(
        const boost::optional<AspectRatioMode>& aspectRatioMode, bool autoMirroring,
        const std::function<void(void*)>& nativeRenderLayerReadyCallback,
        const std::shared_ptr<IPayloadToNativeFrameConverterStrategy>& payloadToNativeFrameConverterStrategy,
        const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
        const std::shared_ptr<IRenderDeviceState>& renderDeviceState,
        const std::shared_ptr<const os::event::IApplicationStatusChangeNotifier>& applicationStatusChangeNotifier,
        const std::shared_ptr<Dispatcher>& dispatcher,
        const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
        const std::shared_ptr<logging::Logger>& logger);
    // The device logs through a logger of its own, made like the given one.
    static std::shared_ptr<AvFoundationVideoRenderDevice> CreateWithRenderLayer(
        const boost::optional<AspectRatioMode>& aspectRatioMode, bool autoMirroring,
        const std::shared_ptr<NativeRenderLayerReference>& nativeRenderLayer,
        const std::shared_ptr<IPayloadToNativeFrameConverterStrategy>& payloadToNativeFrameConverterStrategy,
        const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
        const std::shared_ptr<IRenderDeviceState>& renderDeviceState,
        const std::shared_ptr<const os::event::IApplicationStatusChangeNotifier>& applicationStatusChangeNotifier,
        const std::shared_ptr<Dispatcher>& dispatcher,
        const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
        const std::shared_ptr<logging::Logger>& logger);

    ~AvFoundationVideoRenderDevice() override;
    AvFoundationVideoRenderDevice(const AvFoundationVideoRenderDevice&) = delete;
    AvFoundationVideoRenderDevice& operator=(const AvFoundationVideoRenderDevice&) = delete;

    // Shows one video frame; anything else is ignored.
    void Render(const std::shared_ptr<pipeline::Payload>& payload) override;
    std::shared_ptr<IRenderDeviceState> GetState() const override { return renderDeviceState_; }
    std::shared_ptr<IRenderDeviceControl> GetRenderDeviceControls() override { return nullptr; }

    // The display layer's size in pixels, from its first bounds change on.
    std::shared_ptr<DimensionsObservable> GetViewportSizeObservable() const override;
    // The display size of the video, each time a pool is made for it.
    std::shared_ptr<DimensionsObservable> GetContentSizeObservable() const override;
    std::shared_ptr<AspectRatioModeObservable> GetAspectRatioModeObservable() const override;

    // The current display layer, or null.
    std::shared_ptr<platform::display::SampleBufferDisplayLayer> GetRenderLayer() const;

private:
    AvFoundationVideoRenderDevice(
        const boost::optional<AspectRatioMode>& aspectRatioMode, bool autoMirroring,
        const std::function<void(void*)>& nativeRenderLayerReadyCallback,
        const boost::optional<std::shared_ptr<NativeRenderLayerReference>>& nativeRenderLayer,
        const std::shared_ptr<IPayloadToNativeFrameConverterStrategy>& payloadToNativeFrameConverterStrategy,
        const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
        const std::shared_ptr<IRenderDeviceState>& renderDeviceState,
        const std::shared_ptr<const os::event::IApplicationStatusChangeNotifier>& applicationStatusChangeNotifier,
        const std::shared_ptr<Dispatcher>& dispatcher,
        const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
        const std::shared_ptr<logging::Logger>& logger);

    void Initialize();
    void OnAppWillResignActive();
    void OnAppDidBecomeActive();
    void RebuildRenderLayer();
    void DestroyRenderLayer();
    void OnRenderLayerBoundsChanged();
    pipeline::video::Dimensions GetCurrentLayerBoundsSize() const;
    void EnsurePixelBufferPoolCreated(const std::shared_ptr<pipeline::Payload>& payload);
    void RenderPayload(const std::shared_ptr<pipeline::Payload>& payload);

    const boost::optional<AspectRatioMode> aspectRatioMode_;
    const bool autoMirroringEnabled_;
    const std::function<void(void*)> nativeRenderLayerReadyCallback_;
    const boost::optional<std::shared_ptr<NativeRenderLayerReference>> nativeRenderLayer_;
    // The converter given, narrowed to the platform's video converter; null when it is another one.
    const std::shared_ptr<IAppleVideoPayloadToNativeFrameConverterStrategy> payloadToNativeFrameConverterStrategy_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<IRenderDeviceState> renderDeviceState_;
    const std::shared_ptr<const os::event::IApplicationStatusChangeNotifier> applicationStatusChangeNotifier_;
    const std::shared_ptr<Dispatcher> dispatcher_;
    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<observable::ISubject<pipeline::video::Dimensions, std::exception>> viewportSizeSubject_;
    const std::shared_ptr<observable::ISubject<pipeline::video::Dimensions, std::exception>> contentSizeSubject_;
    const std::shared_ptr<observable::ISubject<AspectRatioMode, std::exception>> aspectRatioModeSubject_;

    std::shared_ptr<CaLayerWithSublayer> caLayerWithSublayer_;
    std::shared_ptr<platform::display::SampleBufferDisplayLayer> renderLayer_;
    std::unique_ptr<CaLayerBoundsChangeListener> boundsChangeListener_;
    std::shared_ptr<platform::display::PixelBufferPool> pixelBufferPool_;
    pipeline::MediaProtocol pixelBufferPoolMediaProtocol_ = pipeline::MediaProtocol::kI420;
    pipeline::video::Dimensions pixelBufferPoolDisplayDimensions_;
    pipeline::video::Dimensions pixelBufferPoolStorageDimensions_;
    std::atomic<bool> isRenderLayerUnavailable_{false};
    mutable std::recursive_mutex mutex_;
    std::unique_ptr<disposable::IDisposable> willResignActiveRegistration_;
    std::unique_ptr<disposable::IDisposable> didBecomeActiveRegistration_;
};

}  // namespace apple
}  // namespace video
}  // namespace media
}  // namespace tavrin
