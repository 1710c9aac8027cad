/*
 * Turns incoming video payloads into pictures on an iOS layer and publishes viewport size, content
 * size and aspect-ratio mode through observables. The private constructor leaves the two static
 * factories as the way in, one taking a callback and the other a render layer. Frames enter
 * through Render and are drawn by RenderFrame, while TrySetupDevice and TearDownDevice mark the
 * two ends of the GL objects' life. These steps share plain members without a lock, so they depend
 * on staying on the dispatcher's thread.
 */
#pragma once

#include "OpenGL/ColorSpaceConversionShaders.h"
#include "OpenGL/ViewportParameters.h"

#include "Media/Video/AspectRatioMode.h"
#include "Media/Video/IVideoRenderDevice.h"

#include "Common/Observable/IObservable.h"
#include "Pipeline/MediaProtocol.h"
#include "Pipeline/Video/Dimensions.h"

#include <boost/optional.hpp>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace tavrin {
namespace disposable {
// Incomplete here yet owned through unique_ptr members, so the device's destructor has to be
// defined where IDisposable is complete; defaulting it inside the class would not compile for
// users of this header.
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

namespace opengl {
class ShaderProgram;
}  // namespace opengl

namespace platform {
namespace gl {
class EaglContext;
class EaglLayer;
}  // namespace gl
}  // namespace platform

namespace video {
class NativeRenderLayerReference;

namespace apple {
class CaLayerWithSublayer;

// Draws decoded I420, NV12 or RGBA frames with OpenGL ES 3 into an EAGL layer of its own: the planes
// are uploaded as textures, converted in a fragment shader and placed by the aspect-ratio mode. All
// GL work runs on the dispatcher's thread (the main queue); a failure there is logged and tears the
// GL objects down, so the next frame sets them up again.
class EaglGles3VideoRenderDevice final : public IVideoRenderDevice,
                                         public std::enable_shared_from_this<EaglGles3VideoRenderDevice> {
public:
    using Dispatcher = threading::WaitableDispatcher<threading::ThreadsafeDispatcher>;
    using DimensionsObservable = observable::IObservable<pipeline::video::Dimensions, std::exception>;
    using AspectRatioModeObservable = observable::IObservable<AspectRatioMode, std::exception>;

    // The callback should be callable, since invoking an empty std::function throws; the builder
    // passes a no-op lambda when none was set.
    static std::shared_ptr<EaglGles3VideoRenderDevice> CreateEaglGles3VideoRenderDeviceWithCallback(
        const boost::optional<AspectRatioMode>& aspectRatioMode, bool autoMirroring,
        const std::function<void(void*)>& nativeRenderLayerReadyCallback,
        const std::shared_ptr<IPayloadToNativeFrameConverterStrategy>& payloadToNativeFrameConverterStrategy,
        const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
        const std::shared_ptr<IRenderDeviceState>& renderDeviceState,
        const std::shared_ptr<const os::event::IApplicationStatusChangeNotifier>& applicationStatusChangeNotifier,
        const std::shared_ptr<Dispatcher>& dispatcher,
        const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
        const std::shared_ptr<logging::Logger>& logger);
    static std::shared_ptr<EaglGles3VideoRenderDevice> CreateEaglGles3VideoRenderDeviceWithRenderLayer(
        const boost::optional<AspectRatioMode>& aspectRatioMode, bool autoMirroring,
        const std::shared_ptr<NativeRenderLayerReference>& renderLayer,
        const std::shared_ptr<IPayloadToNativeFrameConverterStrategy>& payloadToNativeFrameConverterStrategy,
        const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
        const std::shared_ptr<IRenderDeviceState>& renderDeviceState,
        const std::shared_ptr<const os::event::IApplicationStatusChangeNotifier>& applicationStatusChangeNotifier,
        const std::shared_ptr<Dispatcher>& dispatcher,
        const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
        const std::shared_ptr<logging::Logger>& logger);

    // Releases the GL objects on the releasing thread; a GL error there is logged.
    ~EaglGles3VideoRenderDevice() override;
    // Renderbuffer, framebuffer and texture names are plain integers, so a copy would release the
    // same GL objects a second time. Deleting the copy operations also leaves the class without
    // moves.
    EaglGles3VideoRenderDevice(const EaglGles3VideoRenderDevice&) = delete;
    EaglGles3VideoRenderDevice& operator=(const EaglGles3VideoRenderDevice&) = delete;

    void Render(const std::shared_ptr<pipeline::Payload>& payload) override;
    std::shared_ptr<IRenderDeviceState> GetState() const override { return renderDeviceState_; }
    // Callers have to expect null here: this device offers no controls.
    std::shared_ptr<IRenderDeviceControl> GetRenderDeviceControls() override { return nullptr; }
    std::shared_ptr<DimensionsObservable> GetViewportSizeObservable() const override;
    std::shared_ptr<DimensionsObservable> GetContentSizeObservable() const override;
    std::shared_ptr<AspectRatioModeObservable> GetAspectRatioModeObservable() const override;

    const std::shared_ptr<platform::gl::EaglLayer>& GetEaglLayer() const { return eaglLayer_; }
    // Reads a plain bool that GL setup and teardown affect, so the answer is dependable only on
    // the dispatcher's thread.
    bool IsDeviceSetUp() const { return isDeviceSetUp_; }
    // Returns a reference to the live member, not a snapshot: copy the value if it must survive a
    // later layout change or teardown.
    const boost::optional<opengl::ViewportParameters>& GetViewportParameters() const { return viewportParameters_; }

    // iOS terminates an app that issues OpenGL ES commands in the background, so drawing has to
    // stop on the way out and may resume only once the app is active again.
    void OnAppWillResignActive();
    void OnAppDidEnterBackground();
    void OnAppDidBecomeActive();

private:
    // Takes both the callback and an optional layer, so one constructor serves both factories. The
    // observable factory has no member of its own: the const subjects must be initialized here,
    // and that is where it is needed.
    EaglGles3VideoRenderDevice(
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

    // Kept apart from the constructor because shared_from_this works only once a shared_ptr owns
    // the object. Setup that hands out shared or weak references to the device belongs here.
    void Initialize();
    // An EAGL renderbuffer gets its size from the layer when its storage is allocated, so a
    // resized layer needs new storage before the picture fits again.
    void OnLayerBoundsChanged();
    // Runs work on the dispatcher; a failure is logged and tears the GL objects down.
    void DispatchGuarded(std::function<void()> work, const char* description);
    void RenderFrame(const std::shared_ptr<pipeline::Payload>& payload);
    bool TrySetupDevice(const std::shared_ptr<pipeline::Payload>& payload);
    // Also follows a setup that failed halfway, so it has to cope with only some of the objects
    // existing. A name still at 0 is harmless, as the GL delete calls for buffers and textures
    // ignore 0.
    void TearDownDevice();
    void ClearTextures();

    const boost::optional<AspectRatioMode> aspectRatioMode_;
    const bool autoMirroringEnabled_;
    const std::function<void(void*)> nativeRenderLayerReadyCallback_;
    // Two levels of emptiness: an empty optional means no layer was given, which differs from an
    // optional that holds a null pointer.
    const boost::optional<std::shared_ptr<NativeRenderLayerReference>> nativeRenderLayer_;
    const std::shared_ptr<IPayloadToNativeFrameConverterStrategy> payloadToNativeFrameConverterStrategy_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<IRenderDeviceState> renderDeviceState_;
    const std::shared_ptr<const os::event::IApplicationStatusChangeNotifier> applicationStatusChangeNotifier_;
    const std::shared_ptr<Dispatcher> dispatcher_;
    const std::shared_ptr<logging::Logger> logger_;
    // The getters hand the subjects out as IObservable, which keeps publishing with the device.
    const std::shared_ptr<observable::ISubject<pipeline::video::Dimensions, std::exception>> viewportSizeSubject_;
    const std::shared_ptr<observable::ISubject<pipeline::video::Dimensions, std::exception>> contentSizeSubject_;
    const std::shared_ptr<observable::ISubject<AspectRatioMode, std::exception>> aspectRatioModeSubject_;
    std::shared_ptr<CaLayerWithSublayer> caLayerWithSublayer_;

    // Shared ownership keeps this frame alive after Render has returned and the caller has dropped
    // its own reference.
    std::shared_ptr<pipeline::Payload> lastPayload_;
    const std::shared_ptr<platform::gl::EaglLayer> eaglLayer_;
    // The GL names below are valid only in this context or its share group, so they must be
    // deleted while it still exists and is current.
    std::shared_ptr<platform::gl::EaglContext> eaglContext_;
    // 0 is never the name of a generated GL object, so it can stand for "not created".
    uint32_t renderbuffer_ = 0;
    uint32_t framebuffer_ = 0;
    std::vector<opengl::ColorSpaceConversionShaders::InputTextureDescription> inputTextureDescriptions_;
    // The number of entries follows the pixel format: I420 has three planes, NV12 two and RGBA
    // one. A format change therefore calls for a different set of textures, not just new contents.
    std::vector<uint32_t> textures_;
    std::shared_ptr<opengl::ShaderProgram> shaderProgram_;
    boost::optional<uint64_t> sourceWidth_;
    boost::optional<uint64_t> sourceHeight_;
    boost::optional<pipeline::MediaProtocol> sourcePixelFormat_;
    boost::optional<double> layerWidth_;
    boost::optional<double> layerHeight_;
    boost::optional<opengl::ViewportParameters> viewportParameters_;
    // Attribute locations start at 0, so -1 marks "unknown"; it is also what glGetAttribLocation
    // returns for a name it cannot find, hence the signed type.
    int32_t vertexPositionLocation_ = -1;
    int32_t vertexTextureCoordinatesLocation_ = -1;
    bool isDeviceSetUp_ = false;
    bool isDisabled_ = false;
    // Members are destroyed in reverse order of declaration, so these registrations go first,
    // while the dispatcher, logger and GL state still exist. Keep them last when adding fields.
    std::unique_ptr<disposable::IDisposable> willResignActiveRegistration_;
    std::unique_ptr<disposable::IDisposable> didEnterBackgroundRegistration_;
    std::unique_ptr<disposable::IDisposable> didBecomeActiveRegistration_;
};

}  // namespace apple
}  // namespace video
}  // namespace media
}  // namespace tavrin
