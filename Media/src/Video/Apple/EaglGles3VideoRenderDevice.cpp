/*
 * Draws video frames with OpenGL ES into its own layer, which is handed to the application through
 * a callback or attached under the application's layer. Render queues RenderFrame on the
 * dispatcher; the first usable frame, or one with changed source properties, builds the context,
 * textures, framebuffer and shader, and later frames just refresh the textures before drawing.
 * Resizing, entering the background or a failure tears those GL objects down, and a later frame
 * rebuilds them. While the application is inactive, isDisabled_ makes RenderFrame discard frames.
 */
#include "Video/Apple/EaglGles3VideoRenderDevice.h"

#include "OpenGL/GlErrors.h"
#include "OpenGL/ShaderProgram.h"
#include "OpenGL/ShaderProgramBuilder.h"
#include "OpenGL/ViewportCalculator.h"
#include "Platform/Display/Screen.h"
#include "Platform/Gl/EaglContext.h"
#include "Platform/Gl/EaglLayer.h"
#include "Video/Apple/CaLayerWithSublayer.h"

#include "Media/IPayloadToNativeFrameConverterStrategy.h"
#include "Media/Video/NativeRenderLayerReference.h"

#include "Common/Disposable/IDisposable.h"
#include "Common/Event/EventHandler.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Memory/BufferUtilities.h"
#include "Common/Memory/IBuffer.h"
#include "Common/OS/Event/IApplicationStatusChangeNotifier.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/System/Checks.h"
#include "Common/Threading/ThreadsafeDispatcher.h"
#include "Common/Threading/WaitableDispatcher.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadInfo.h"
#include "Pipeline/Video/VideoPayloadInfo.h"

#include <GLES3/gl3.h>

#include <chrono>
#include <sstream>

namespace tavrin {
namespace media {
namespace video {
namespace apple {

namespace {

// Clip-space corners: top left, top right, bottom left, bottom right.
const GLfloat kTriStripVertices[] = {-1, 1, -0.0f, 1, 1, -0.0f, -1, -1, -0.0f, 1, -1, -0.0f};
// Texture row 0, the frame's first row, at the top of the layer.
const GLfloat kQuadTexCoordinates[] = {0, 0, 1, 0, 0, 1, 1, 1};
// Swaps the horizontal coordinate at each corner: the top left corner reads texture position 1,0
// instead of 0,0, so the picture is flipped left to right without touching the pixels.
const GLfloat kQuadTexCoordinatesMirrored[] = {1, 0, 0, 0, 1, 1, 0, 1};

// The attribute names have to match the strings that TrySetupDevice looks up, and the varying has
// to match the one the fragment shader reads.
const char* const kVertexShader = R"(
  attribute vec4 vertexPosition;
  attribute vec2 vertexTextureCoordinates;
  varying vec2 textureCoordinates;

  void main() {
    gl_Position = vertexPosition;
    textureCoordinates = vertexTextureCoordinates;
  }
)";

// Used for log text. Streaming drops the trailing zeros that std::to_string would print for a
// double: 750.0 gives "750", not "750.000000".
std::string OrNotAvailable(const boost::optional<double>& value) {
    if (!value) {
        return "N/A";
    }
    std::ostringstream text;
    text << *value;
    return text.str();
}

std::string OrNotAvailable(const boost::optional<uint64_t>& value) {
    return value ? std::to_string(*value) : std::string("N/A");
}

}  // namespace

// For applications that place the layer themselves. Without a render layer no host is created, and
// Initialize gives the device's own layer to the callback.
std::shared_ptr<EaglGles3VideoRenderDevice> EaglGles3VideoRenderDevice::CreateEaglGles3VideoRenderDeviceWithCallback(
    const boost::optional<AspectRatioMode>& aspectRatioMode, bool autoMirroring,
    const std::function<void(void*)>& nativeRenderLayerReadyCallback,
    const std::shared_ptr<IPayloadToNativeFrameConverterStrategy>& payloadToNativeFrameConverterStrategy,
    const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
    const std::shared_ptr<IRenderDeviceState>& renderDeviceState,
    const std::shared_ptr<const os::event::IApplicationStatusChangeNotifier>& applicationStatusChangeNotifier,
    const std::shared_ptr<Dispatcher>& dispatcher,
    const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
    const std::shared_ptr<logging::Logger>& logger) {
    std::shared_ptr<EaglGles3VideoRenderDevice> device(
        new EaglGles3VideoRenderDevice(aspectRatioMode, autoMirroring, nativeRenderLayerReadyCallback, boost::none,
                                       payloadToNativeFrameConverterStrategy, bufferFactory, renderDeviceState,
                                       applicationStatusChangeNotifier, dispatcher, observableFactory, logger));
    device->Initialize();
    return device;
}

// For applications that supply a layer to draw under. The callback stays empty, which makes
// Initialize attach the device's layer to the host. A null renderLayer still fills the optional,
// so the host's creation rejects it by throwing.
std::shared_ptr<EaglGles3VideoRenderDevice> EaglGles3VideoRenderDevice::CreateEaglGles3VideoRenderDeviceWithRenderLayer(
    const boost::optional<AspectRatioMode>& aspectRatioMode, bool autoMirroring,
    const std::shared_ptr<NativeRenderLayerReference>& renderLayer,
    const std::shared_ptr<IPayloadToNativeFrameConverterStrategy>& payloadToNativeFrameConverterStrategy,
    const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
    const std::shared_ptr<IRenderDeviceState>& renderDeviceState,
    const std::shared_ptr<const os::event::IApplicationStatusChangeNotifier>& applicationStatusChangeNotifier,
    const std::shared_ptr<Dispatcher>& dispatcher,
    const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
    const std::shared_ptr<logging::Logger>& logger) {
    std::shared_ptr<EaglGles3VideoRenderDevice> device(
        new EaglGles3VideoRenderDevice(aspectRatioMode, autoMirroring, std::function<void(void*)>(), renderLayer,
                                       payloadToNativeFrameConverterStrategy, bufferFactory, renderDeviceState,
                                       applicationStatusChangeNotifier, dispatcher, observableFactory, logger));
    device->Initialize();
    return device;
}

// Prepares the layer and the observables but creates no GL objects; those wait for a frame. Work
// that needs a shared pointer to the device is left to Initialize, because none exists yet during
// construction.
EaglGles3VideoRenderDevice::EaglGles3VideoRenderDevice(
    const boost::optional<AspectRatioMode>& aspectRatioMode, bool autoMirroring,
    const std::function<void(void*)>& nativeRenderLayerReadyCallback,
    const boost::optional<std::shared_ptr<NativeRenderLayerReference>>& nativeRenderLayer,
    const std::shared_ptr<IPayloadToNativeFrameConverterStrategy>& payloadToNativeFrameConverterStrategy,
    const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
    const std::shared_ptr<IRenderDeviceState>& renderDeviceState,
    const std::shared_ptr<const os::event::IApplicationStatusChangeNotifier>& applicationStatusChangeNotifier,
    const std::shared_ptr<Dispatcher>& dispatcher,
    const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
    const std::shared_ptr<logging::Logger>& logger)
    : aspectRatioMode_(aspectRatioMode),
      autoMirroringEnabled_(autoMirroring),
      nativeRenderLayerReadyCallback_(nativeRenderLayerReadyCallback),
      nativeRenderLayer_(nativeRenderLayer),
      payloadToNativeFrameConverterStrategy_(payloadToNativeFrameConverterStrategy),
      bufferFactory_(bufferFactory),
      renderDeviceState_(renderDeviceState),
      applicationStatusChangeNotifier_(applicationStatusChangeNotifier),
      dispatcher_(dispatcher),
      logger_(logger),
      viewportSizeSubject_(observableFactory->CreateBehaviorSubject<pipeline::video::Dimensions, std::exception>()),
      contentSizeSubject_(observableFactory->CreateBehaviorSubject<pipeline::video::Dimensions, std::exception>()),
      aspectRatioModeSubject_(observableFactory->CreateBehaviorSubject<AspectRatioMode, std::exception>()),
      eaglLayer_(std::make_shared<platform::gl::EaglLayer>()) {
    if (nativeRenderLayer_) {
        // The device outlives its host, which stops calling back when it goes.
        EaglGles3VideoRenderDevice* device = this;
        caLayerWithSublayer_ =
            CaLayerWithSublayer::Create(*nativeRenderLayer_, [device] { device->OnLayerBoundsChanged(); });
    }
    TAVRIN_LOG(logger_, Debug) << "Instantiating OpenGLES based video renderer";
    // A behavior subject replays its latest value, so a subscriber gets the mode at once. With no
    // mode given, Fill is published, the same fallback that the viewport calculation uses.
    aspectRatioModeSubject_->OnNext(aspectRatioMode_.value_or(AspectRatioMode::Fill));
    eaglLayer_->SetOpaque(true);
    // Makes the layer's backing match the screen's physical pixels; TrySetupDevice multiplies the
    // bounds by this scale.
    eaglLayer_->SetContentsScale(platform::display::Screen::GetNativeScale());
}

// Runs once, straight after construction, when shared_from_this has an owner to refer to.
void EaglGles3VideoRenderDevice::Initialize() {
    auto self = shared_from_this();
    if (applicationStatusChangeNotifier_) {
        // The listeners get a weak pointer, so registering with the notifier does not keep the
        // device alive.
        const std::weak_ptr<EaglGles3VideoRenderDevice> weakSelf = self;
        willResignActiveRegistration_ = applicationStatusChangeNotifier_->RegisterWillResignActiveNotificationHandler(
            tavrin::event::EventHandler<>::CreateEventListener(&EaglGles3VideoRenderDevice::OnAppWillResignActive,
                                                               weakSelf));
        didEnterBackgroundRegistration_ =
            applicationStatusChangeNotifier_->RegisterDidEnterBackgroundNotificationHandler(
                tavrin::event::EventHandler<>::CreateEventListener(&EaglGles3VideoRenderDevice::OnAppDidEnterBackground,
                                                                   weakSelf));
        didBecomeActiveRegistration_ = applicationStatusChangeNotifier_->RegisterDidBecomeActiveNotificationHandler(
            tavrin::event::EventHandler<>::CreateEventListener(&EaglGles3VideoRenderDevice::OnAppDidBecomeActive,
                                                               weakSelf));
    }
    // The strong capture keeps the device alive until the layer has been delivered, even if its
    // creator lets go of it first.
    dispatcher_->GetDispatcher()->Dispatch(
        [self] {
            if (self->nativeRenderLayerReadyCallback_) {
                // The cast to Layer comes before the conversion to void*, so a receiver has to
                // cast back to Layer and not to the derived type. The raw pointer carries no
                // ownership.
                self->nativeRenderLayerReadyCallback_(static_cast<platform::display::Layer*>(self->eaglLayer_.get()));
            } else if (self->caLayerWithSublayer_) {
                self->caLayerWithSublayer_->AttachSublayer(self->eaglLayer_);
            }
        },
        "void tavrin::media::video::apple::EaglGles3VideoRenderDevice::Initialize()");
}

// The teardown may throw, and an exception leaving a destructor would end the process, so it is
// caught and logged. The registrations and the host are then released even after a failed
// teardown.
EaglGles3VideoRenderDevice::~EaglGles3VideoRenderDevice() {
    try {
        TearDownDevice();
    } catch (const std::exception& exception) {
        TAVRIN_LOG(logger_, Error) << "Tearing down OpenGLES video renderer failed: " << exception.what();
    }
    for (auto* registration :
         {&didBecomeActiveRegistration_, &didEnterBackgroundRegistration_, &willResignActiveRegistration_}) {
        if (*registration) {
            (*registration)->Dispose();
        }
    }
    caLayerWithSublayer_.reset();
}

// Reports the layer size in pixels, not points. TrySetupDevice publishes it when a setup attempt
// finds a size different from the last one.
std::shared_ptr<EaglGles3VideoRenderDevice::DimensionsObservable>
EaglGles3VideoRenderDevice::GetViewportSizeObservable() const {
    return viewportSizeSubject_;
}

// Reports the display dimensions of the frames. RenderFrame publishes them before each setup
// attempt, so a value can arrive, and repeat, while no frame can be drawn yet.
std::shared_ptr<EaglGles3VideoRenderDevice::DimensionsObservable> EaglGles3VideoRenderDevice::GetContentSizeObservable()
    const {
    return contentSizeSubject_;
}

std::shared_ptr<EaglGles3VideoRenderDevice::AspectRatioModeObservable>
EaglGles3VideoRenderDevice::GetAspectRatioModeObservable() const {
    return aspectRatioModeSubject_;
}

// Runs work on the dispatcher with the device held by a strong pointer, which is why callers may
// capture a plain device pointer in work. It needs a device that is already owned by a shared
// pointer; otherwise shared_from_this throws.
void EaglGles3VideoRenderDevice::DispatchGuarded(std::function<void()> work, const char* description) {
    auto self = shared_from_this();
    dispatcher_->GetDispatcher()->Dispatch(
        [self, work = std::move(work)] {
            // Nothing on the main queue would catch it: the failure ends here, and the GL objects go.
            try {
                work();
            } catch (const std::exception& exception) {
                TAVRIN_LOG(self->logger_, Error) << "OpenGLES video renderer failed: " << exception.what();
                // The teardown can throw as well, for instance when GL errors are pending, so it
                // has its own handler to keep that failure from leaving the dispatched work.
                try {
                    self->TearDownDevice();
                } catch (const std::exception& teardown) {
                    TAVRIN_LOG(self->logger_, Error)
                        << "Tearing down OpenGLES video renderer failed: " << teardown.what();
                }
            }
        },
        description);
}

// Returns without drawing; the queued work shares ownership of the payload until it has run.
// Payloads other than video are ignored.
void EaglGles3VideoRenderDevice::Render(const std::shared_ptr<pipeline::Payload>& payload) {
    if (payload->GetMediaType() != pipeline::MediaType::kVideo) {
        return;
    }
    auto* device = this;
    DispatchGuarded([device, payload] { device->RenderFrame(payload); },
                    "virtual void tavrin::media::video::apple::EaglGles3VideoRenderDevice::Render(const "
                    "std::shared_ptr<tavrin::pipeline::Payload>&)");
}

// Draws one frame in three stages: decide whether the GL objects still fit the source, set them up
// or upload the new pixels, then draw and present. Failures surface as exceptions, which
// DispatchGuarded turns into a log entry and a teardown.
void EaglGles3VideoRenderDevice::RenderFrame(const std::shared_ptr<pipeline::Payload>& payload) {
    if (isDisabled_) {
        return;
    }
    // Kept even if this frame ends up dropped, so that a bounds change can draw it again without
    // waiting for a new one. Frames that arrive while disabled are not kept.
    lastPayload_ = payload;
    const auto& info = payload->GetPayloadInfo().GetVideoInfo();
    const auto protocol = payload->GetMediaProtocol();
    // Texture sizes, shader and viewport all depend on these properties. A step from 640x480 to
    // 1280x720 in the same format therefore forces a new setup, as does a new format at the same
    // size.
    const bool sourceChanged =
        isDeviceSetUp_ && (info.displayDimensions.width != sourceWidth_.value_or(0) ||
                           info.displayDimensions.height != sourceHeight_.value_or(0) ||
                           protocol != sourcePixelFormat_.value_or(static_cast<pipeline::MediaProtocol>(65535)));
    // Stored before the setup, because TrySetupDevice reads the source size from these members
    // when it computes the viewport.
    sourceWidth_ = info.displayDimensions.width;
    sourceHeight_ = info.displayDimensions.height;
    sourcePixelFormat_ = protocol;
    if (sourceChanged) {
        TAVRIN_LOG(logger_, Debug) << "Source properties changed. Dimensions [" << info.displayDimensions.width << "x"
                                   << info.displayDimensions.height << "], pixel format [" << protocol << "]";
    }

    if (!isDeviceSetUp_ || sourceChanged) {
        contentSizeSubject_->OnNext(info.displayDimensions);
        // Also run when nothing is set up, where it finds little to release; after a source change
        // it removes textures of the old size and the old shader.
        TearDownDevice();
        // A successful setup has already uploaded this payload's pixels, so the code goes straight
        // on to drawing. A failed one drops the frame, and the next frame tries again.
        if (!TrySetupDevice(payload)) {
            TAVRIN_LOG_THROTTLED_SITE(logger_, Debug, std::chrono::seconds(2))
                << "Unable to set up render device (render layer may not be currently attached). Frame will be "
                   "dropped: Payload "
                << *payload;
            return;
        }
    } else {
        // GL calls act on the context current on the calling thread, so it has to be selected
        // again before the textures are touched.
        if (eaglContext_ && !eaglContext_->SetCurrent()) {
            TAVRIN_DEBUG_ASSERT(false, "Unable to make EAGL context current.");
            TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, std::chrono::seconds(2))
                << "Dropping payload [" << *payload << "] after not being able to make EAGL context current";
            return;
        }
        const auto& data = payload->GetMediaData();
        const auto bytes = memory::BufferUtilities::GetDirectPointerOrAllocateCopy(data, 0, data->GetSize());
        // Rows follow each other without padding beyond the row length. Under GL's default
        // alignment of 4, a row of 6 one-byte pixels would be read as 8 bytes and the picture
        // would skew.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        for (size_t index = 0; index < textures_.size(); ++index) {
            const auto& d = inputTextureDescriptions_[index];
            glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(d.rowLength));
            glBindTexture(GL_TEXTURE_2D, textures_[index]);
            // Overwrites the storage that the setup allocated, at the same size and format,
            // instead of allocating it again for each frame. The offset selects this texture's
            // part of the one shared buffer.
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(d.width), static_cast<GLsizei>(d.height),
                            d.format, d.type, bytes->GetPointer() + d.offset);
            // The minifying filter reads the smaller mipmap levels, which would still show the
            // previous frame if they were not rebuilt after each upload.
            glGenerateMipmap(GL_TEXTURE_2D);
        }
    }

    // Applies to frames from a user-facing camera alone, and is decided per frame, so switching
    // cameras needs no new setup.
    const bool mirror =
        autoMirroringEnabled_ && info.sourceDeviceFacingMode == pipeline::SourceDeviceFacingMode::kUserFacing;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glViewport(viewportParameters_->xOffset, viewportParameters_->yOffset, viewportParameters_->width,
               viewportParameters_->height);
    // Clearing ignores the viewport, so parts of the layer that the picture does not cover turn
    // black instead of keeping old content.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glUseProgram(shaderProgram_->GetProgram());
    for (size_t index = 0; index < textures_.size(); ++index) {
        // Texture number index goes to unit number index, in the order of the input descriptions.
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(index));
        glBindTexture(GL_TEXTURE_2D, textures_[index]);
    }
    // The vertices are read straight from the static arrays when drawing, so there is no vertex
    // buffer to create or tear down.
    glVertexAttribPointer(static_cast<GLuint>(vertexPositionLocation_), 3, GL_FLOAT, GL_FALSE, 0, kTriStripVertices);
    glEnableVertexAttribArray(static_cast<GLuint>(vertexPositionLocation_));
    glVertexAttribPointer(static_cast<GLuint>(vertexTextureCoordinatesLocation_), 2, GL_FLOAT, GL_FALSE, 0,
                          mirror ? kQuadTexCoordinatesMirrored : kQuadTexCoordinates);
    glEnableVertexAttribArray(static_cast<GLuint>(vertexTextureCoordinatesLocation_));
    // Four corners drawn as a strip give two triangles that share the diagonal and together fill
    // the viewport.
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    // Presenting shows whichever renderbuffer is bound, so the one backed by the layer is bound
    // first.
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer_);
    eaglContext_->PresentRenderbuffer();
    glUseProgram(0);
    opengl::GlErrors::Check();
}

// Creates everything RenderFrame needs for this payload's size and format, and uploads its pixels.
// It returns false when the layer or the context is not ready, and throws on harder failures; the
// guard cleans up in both cases. On success the new context stays current for the drawing that
// follows.
bool EaglGles3VideoRenderDevice::TrySetupDevice(const std::shared_ptr<pipeline::Payload>& payload) {
    // Whatever a failed attempt made goes again.
    struct TearDownUnlessSetUp {
        EaglGles3VideoRenderDevice& device;
        bool armed = true;
        ~TearDownUnlessSetUp() {
            if (!armed) {
                return;
            }
            // The guard may be running because of another exception, and one leaving its
            // destructor would end the process.
            try {
                device.TearDownDevice();
            } catch (const std::exception& exception) {
                TAVRIN_LOG(device.logger_, Error)
                    << "Tearing down OpenGLES video renderer failed: " << exception.what();
            }
        }
    } guard{*this};

    // Attachment happens asynchronously or is left to the application, so early frames can arrive
    // before the layer has a parent.
    if (!eaglLayer_->GetSuperlayer()) {
        return false;
    }
    // Bounds are in points and the scale turns them into pixels: 375x200 points at scale 2 make
    // 750x400 pixels.
    const auto bounds = eaglLayer_->GetBounds();
    const double scale = eaglLayer_->GetContentsScale();
    const double layerWidth = bounds.width * scale;
    const double layerHeight = bounds.height * scale;
    // Compared with the last attempt, so an unchanged size is not published again. A first size of
    // 0x0 equals the fallback and stays unpublished, while a later collapse to zero is reported.
    if (layerWidth != layerWidth_.value_or(0) || layerHeight != layerHeight_.value_or(0)) {
        viewportSizeSubject_->OnNext({static_cast<uint64_t>(layerWidth), static_cast<uint64_t>(layerHeight)});
    }
    layerWidth_ = layerWidth;
    layerHeight_ = layerHeight;
    // A renderbuffer needs a real area, so the frame is dropped until the layer has been laid out.
    if (layerWidth == 0 || layerHeight == 0) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Info, std::chrono::seconds(2))
            << "Cannot setup device as layer has zero sized dimension [" << layerWidth << "x" << layerHeight << "]";
        return false;
    }

    eaglContext_ = platform::gl::EaglContext::Create();
    TAVRIN_CHECK(eaglContext_ != nullptr, "Unable to instantiate and initialize EAGLContext");
    if (!eaglContext_->SetCurrent()) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to make EAGLContext current");
        return false;
    }
    glEnable(GL_DEPTH_TEST);
    opengl::GlErrors::Check();

    const auto& info = payload->GetPayloadInfo().GetVideoInfo();
    const auto protocol = payload->GetMediaProtocol();
    // Kept as a member because later frames upload with the same sizes, formats and offsets.
    inputTextureDescriptions_ = opengl::ColorSpaceConversionShaders::GetInputTextureDescriptions(
        info.displayDimensions, info.storageDimensions, protocol, pipeline::MediaProtocol::kRgba);
    const auto& data = payload->GetMediaData();
    const auto bytes = memory::BufferUtilities::GetDirectPointerOrAllocateCopy(data, 0, data->GetSize());
    // Starting from an empty list keeps textures_ and inputTextureDescriptions_ in step, which the
    // upload in RenderFrame relies on when it uses one index for both.
    ClearTextures();
    for (const auto& d : inputTextureDescriptions_) {
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // Clamping keeps filtering at the picture's edge from blending in pixels of the opposite
        // edge.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(d.rowLength));
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(d.internalFormat), static_cast<GLsizei>(d.width),
                     static_cast<GLsizei>(d.height), 0, d.format, d.type, bytes->GetPointer() + d.offset);
        glGenerateMipmap(GL_TEXTURE_2D);
        textures_.push_back(texture);
    }

    glGenRenderbuffers(1, &renderbuffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer_);
    // The storage takes its size from the layer at this moment and does not grow with it, which is
    // why a bounds change leads to a teardown and a new setup.
    eaglContext_->RenderbufferStorageFromDrawable(eaglLayer_);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    // Ties the layer's renderbuffer to the framebuffer, so that what is drawn there is what gets
    // presented.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer_);

    opengl::ShaderProgramBuilder builder;
    // The vertex stage is the same for all formats; the source protocol decides the conversion to
    // RGBA.
    builder.WithShaderSourceString(GL_VERTEX_SHADER, kVertexShader);
    shaderProgram_ =
        opengl::ColorSpaceConversionShaders::BuildConversionShader(protocol, pipeline::MediaProtocol::kRgba, &builder);
    vertexPositionLocation_ = shaderProgram_->GetAttributeLocation("vertexPosition");
    vertexTextureCoordinatesLocation_ = shaderProgram_->GetAttributeLocation("vertexTextureCoordinates");
    // Computed once per setup from source size, layer size and mode. The first two cannot go
    // stale, because a change in either brings a new setup.
    viewportParameters_ = opengl::ViewportCalculator::GetParameters(
        *sourceWidth_, *sourceHeight_, static_cast<unsigned long>(layerWidth), static_cast<unsigned long>(layerHeight),
        aspectRatioMode_.value_or(AspectRatioMode::Fill));
    TAVRIN_LOG(logger_, Debug) << "Viewport: [" << *viewportParameters_ << "], Layer: size ["
                               << OrNotAvailable(layerWidth_) << "x" << OrNotAvailable(layerHeight_)
                               << "], Source: size [" << OrNotAvailable(sourceWidth_) << "x"
                               << OrNotAvailable(sourceHeight_) << "]";
    opengl::GlErrors::Check();
    // Set after the last error check, so a half-built device does not count as ready; disarming
    // the guard then keeps the new objects.
    isDeviceSetUp_ = true;
    guard.armed = false;
    return true;
}

// Can be called in any state: deleted names are reset to 0 and the context to null, so a second
// call finds nothing left to delete. It returns the device to the state in which the next frame
// sets it up again.
void EaglGles3VideoRenderDevice::TearDownDevice() {
    // Without its context current, delete calls could hit objects of another context with the same
    // names. The names are just forgotten, and GL frees the objects along with their context.
    if (eaglContext_ && !eaglContext_->SetCurrent()) {
        TAVRIN_DEBUG_ASSERT(false,
                            "Unable to make EAGL context current, will not attempt to free/delete any GL "
                            "resources");
        textures_.clear();
        inputTextureDescriptions_.clear();
        renderbuffer_ = 0;
        framebuffer_ = 0;
        eaglContext_.reset();
        // The program's names belonged to the lost context: forget it too, and set up anew.
        shaderProgram_.reset();
        isDeviceSetUp_ = false;
        return;
    }
    // The GL objects go first, while their context is still current; releasing the context comes
    // after.
    shaderProgram_.reset();
    ClearTextures();
    inputTextureDescriptions_.clear();
    if (framebuffer_ != 0) {
        glDeleteFramebuffers(1, &framebuffer_);
        framebuffer_ = 0;
    }
    if (renderbuffer_ != 0) {
        glDeleteRenderbuffers(1, &renderbuffer_);
        renderbuffer_ = 0;
    }
    std::string errors;
    if (eaglContext_) {
        // The errors are collected while the context can still be asked, but raised at the very
        // end, so that the members are already reset when the exception leaves.
        errors = opengl::GlErrors::Drain();
        platform::gl::EaglContext::ClearCurrent();
        eaglContext_.reset();
    }
    isDeviceSetUp_ = false;
    TAVRIN_CHECK(errors.empty(), "OpenGL error(s) encountered: " << errors);
}

// Needs the context current. It empties the list as well, so no deleted name can be used again.
void EaglGles3VideoRenderDevice::ClearTextures() {
    for (const auto texture : textures_) {
        if (texture != 0) {
            glDeleteTextures(1, &texture);
        } else {
            TAVRIN_DEBUG_ASSERT(false, "Texture was 0 when trying to clear it");
        }
    }
    textures_.clear();
}

// Stops drawing before the application goes inactive, since iOS ends applications that issue GL
// work in the background. The flag is set first, then work already submitted is waited for. The GL
// objects stay, as the application may return without entering the background.
void EaglGles3VideoRenderDevice::OnAppWillResignActive() {
    TAVRIN_LOG(logger_, Debug) << "App resigning active, disabling OpenGLES video renderer";
    isDisabled_ = true;
    if (eaglContext_ && !eaglContext_->SetCurrent()) {
        return;
    }
    if (eaglContext_) {
        // Blocks until the GPU has carried out all commands submitted so far.
        glFinish();
        const auto errors = opengl::GlErrors::Drain();
        // Raised inside the notifier's delivery, a failure would reach other listeners: it is logged.
        if (!errors.empty()) {
            TAVRIN_LOG(logger_, Error) << "OpenGL error(s) encountered: " << errors;
        }
    }
}

// Frees the GL objects while the application is out of sight. The layer, its attachment and the
// last payload remain, so drawing can resume later with a new setup.
void EaglGles3VideoRenderDevice::OnAppDidEnterBackground() {
    TAVRIN_LOG(logger_, Debug) << "App backgrounded, OpenGLES video renderer releasing resources";
    try {
        TearDownDevice();
    } catch (const std::exception& exception) {
        TAVRIN_LOG(logger_, Error) << "Tearing down OpenGLES video renderer failed: " << exception.what();
    }
}

// Lifts the block without drawing anything itself; the next frame does that. After a stay in the
// background it sets the device up again, and after a short interruption it continues with the
// existing objects.
void EaglGles3VideoRenderDevice::OnAppDidBecomeActive() {
    TAVRIN_LOG(logger_, Debug) << "App has become active, re-enabling OpenGLES video renderer";
    isDisabled_ = false;
}

// Called by the host after it has resized the device's layer, on the thread that changed the
// bounds; the GL work is moved to the dispatcher.
void EaglGles3VideoRenderDevice::OnLayerBoundsChanged() {
    // No shared pointer owns the device while it is being constructed or destroyed, and
    // DispatchGuarded would throw in that state.
    if (weak_from_this().expired()) {
        return;
    }
    const auto bounds = eaglLayer_->GetBounds();
    const double scale = eaglLayer_->GetContentsScale();
    TAVRIN_LOG(logger_, Debug) << "Layer bounds changed. Dimensions [" << bounds.width * scale << "x"
                               << bounds.height * scale << "]";
    auto* device = this;
    DispatchGuarded(
        [device] {
            // The renderbuffer still has the old size, so everything is released, and drawing the
            // last frame again builds it at the new size. This keeps a paused picture visible
            // after a resize. While disabled, RenderFrame returns at once and just the teardown
            // takes effect.
            device->TearDownDevice();
            if (device->lastPayload_) {
                device->RenderFrame(device->lastPayload_);
            }
        },
        "void tavrin::media::video::apple::EaglGles3VideoRenderDevice::OnLayerBoundsChanged()");
}

}  // namespace apple
}  // namespace video
}  // namespace media
}  // namespace tavrin
