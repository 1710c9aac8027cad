/*
 * Shows video payloads on an AVFoundation sample buffer display layer, either attached under a
 * caller's layer or handed out through a callback. Layer work is dispatched to the main queue,
 * while frames may come from other threads; one recursive mutex and an availability flag keep the
 * two apart. Each frame is copied into a pixel buffer from a pool, wrapped in a sample buffer and
 * enqueued for immediate display. The layer and pool are dropped when the app resigns active and
 * the layer is rebuilt when it returns or fails. Subjects publish viewport size, content size and
 * aspect ratio mode.
 */
#include "Video/Apple/AvFoundationVideoRenderDevice.h"

#include "Platform/Apple/PixelBuffer.h"
#include "Platform/Apple/SampleBuffer.h"
#include "Platform/Capture/PixelFormatType.h"
#include "Platform/Display/PixelBufferPool.h"
#include "Platform/Display/SampleBufferDisplayLayer.h"
#include "Platform/Display/Screen.h"
#include "Video/Apple/CaLayerBoundsChangeListener.h"
#include "Video/Apple/CaLayerWithSublayer.h"

#include "Media/IPayloadToNativeFrameConverterStrategy.h"
#include "Media/Video/Apple/IAppleVideoPayloadToNativeFrameConverterStrategy.h"
#include "Media/Video/NativeRenderLayerReference.h"

#include "Common/Disposable/IDisposable.h"
#include "Common/Event/EventHandler.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/OS/Event/IApplicationStatusChangeNotifier.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/System/Checks.h"
#include "Common/Threading/ThreadsafeDispatcher.h"
#include "Common/Threading/WaitableDispatcher.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadInfo.h"
#include "Pipeline/Video/VideoPayloadInfo.h"

#include <algorithm>
#include <chrono>
#include <sstream>

namespace tavrin {
namespace media {
namespace video {
namespace apple {

using platform::display::PixelBufferPool;
using platform::display::SampleBufferDisplayLayer;

namespace {

// The platform pixel format of each raw video format from I420 on; 0 where none. BGRA and ARGB cross,
// as the platform's 32-bit names count bytes the other way round.
constexpr uint32_t kPixelFormats[] = {
    platform::capture::PixelFormatType::k420YpCbCr8Planar,
    platform::capture::PixelFormatType::k420YpCbCr8BiPlanarVideoRange,
    platform::capture::PixelFormatType::k422YpCbCr8,
    0,
    platform::capture::PixelFormatType::k32ARGB,
    0,
    platform::capture::PixelFormatType::k32BGRA,
};
// Bit n is set where entry n of the table above holds a format. 0x57 is binary 1010111, so entries
// 0, 1, 2, 4 and 6 are accepted, while 3 and 5, which hold 0, are refused. A change to the table
// needs the matching change here.
constexpr unsigned kAcceptedPixelFormatMask = 0x57;
// Waits on the main queue from other threads end after this long rather than never.
constexpr auto kMainQueueWaitLimit = std::chrono::seconds(2);

// Puts the device's address in front of log lines so that several renderers can be told apart.
std::string Address(const void* device) {
    std::ostringstream text;
    text << device;
    return text.str();
}

std::string DescribeStatus(int32_t status) {
    return "The operation couldn\u2019t be completed. (OSStatus error " + std::to_string(status) + ".)";
}

}  // namespace

std::shared_ptr<AvFoundationVideoRenderDevice> AvFoundationVideoRenderDevice::CreateWithCallback(
    const boost::optional<AspectRatioMode>& aspectRatioMode, bool autoMirroring,
    const std::function<void(void*)>& nativeRenderLayerReadyCallback,
    const std::shared_ptr<IPayloadToNativeFrameConverterStrategy>& payloadToNativeFrameConverterStrategy,
    const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
    const std::shared_ptr<IRenderDeviceState>& renderDeviceState,
    const std::shared_ptr<const os::event::IApplicationStatusChangeNotifier>& applicationStatusChangeNotifier,
    const std::shared_ptr<Dispatcher>& dispatcher,
    const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
    const std::shared_ptr<logging::Logger>& logger) {
    // Construction takes two steps because Initialize calls shared_from_this, which works only
    // once a shared_ptr owns the device. It therefore cannot be called from the constructor.
    std::shared_ptr<AvFoundationVideoRenderDevice> device(
        new AvFoundationVideoRenderDevice(aspectRatioMode, autoMirroring, nativeRenderLayerReadyCallback, boost::none,
                                          payloadToNativeFrameConverterStrategy, bufferFactory, renderDeviceState,
                                          applicationStatusChangeNotifier, dispatcher, observableFactory, logger));
    device->Initialize();
    return device;
}

std::shared_ptr<AvFoundationVideoRenderDevice> AvFoundationVideoRenderDevice::CreateWithRenderLayer(
    const boost::optional<AspectRatioMode>& aspectRatioMode, bool autoMirroring,
    const std::shared_ptr<NativeRenderLayerReference>& nativeRenderLayer,
    const std::shared_ptr<IPayloadToNativeFrameConverterStrategy>& payloadToNativeFrameConverterStrategy,
    const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
    const std::shared_ptr<IRenderDeviceState>& renderDeviceState,
    const std::shared_ptr<const os::event::IApplicationStatusChangeNotifier>& applicationStatusChangeNotifier,
    const std::shared_ptr<Dispatcher>& dispatcher,
    const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
    const std::shared_ptr<logging::Logger>& logger) {
    // Gives the device a separate logger object with the same name, key and key reduction setting
    // as the one passed in. The logger argument must not be null here, as it is read at once.
    const auto ownLogger =
        std::make_shared<logging::Logger>(logger->GetName(), logger->GetKey(), logger->IgnoresKeyReduction());
    std::shared_ptr<AvFoundationVideoRenderDevice> device(new AvFoundationVideoRenderDevice(
        aspectRatioMode, autoMirroring, std::function<void(void*)>(), nativeRenderLayer,
        payloadToNativeFrameConverterStrategy, bufferFactory, renderDeviceState, applicationStatusChangeNotifier,
        dispatcher, observableFactory, ownLogger));
    device->Initialize();
    return device;
}

AvFoundationVideoRenderDevice::AvFoundationVideoRenderDevice(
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
      payloadToNativeFrameConverterStrategy_(
          std::dynamic_pointer_cast<IAppleVideoPayloadToNativeFrameConverterStrategy>(
              payloadToNativeFrameConverterStrategy)),
      bufferFactory_(bufferFactory),
      renderDeviceState_(renderDeviceState),
      applicationStatusChangeNotifier_(applicationStatusChangeNotifier),
      dispatcher_(dispatcher),
      logger_(logger),
      viewportSizeSubject_(observableFactory->CreateBehaviorSubject<pipeline::video::Dimensions, std::exception>()),
      contentSizeSubject_(observableFactory->CreateBehaviorSubject<pipeline::video::Dimensions, std::exception>()),
      aspectRatioModeSubject_(observableFactory->CreateBehaviorSubject<AspectRatioMode, std::exception>()) {
    if (nativeRenderLayer_) {
        caLayerWithSublayer_ = CaLayerWithSublayer::Create(*nativeRenderLayer_);
    }
    // One of the two targets has to be present. RebuildRenderLayer relies on this: without a
    // callback it uses the host layer created just above and does not test it for null.
    TAVRIN_CHECK(static_cast<bool>(nativeRenderLayerReadyCallback_) || nativeRenderLayer_.has_value(),
                 "Render layer ready callback or render later must be specified");
    // The dynamic cast in the initializer list gives null for a strategy without the Apple
    // interface. Stopping here reports it at creation instead of at the first rendered frame.
    TAVRIN_CHECK(payloadToNativeFrameConverterStrategy_ != nullptr,
                 "Did not receive a valid payload to native frame converter strategy");
    TAVRIN_LOG(logger_, Debug) << Address(this) << ": instantiating AVFoundation based video renderer";
    // A behavior subject replays its latest value, so observers that subscribe later still receive
    // the mode. This is the only place where it is published, with Fill standing in when no mode
    // was given.
    aspectRatioModeSubject_->OnNext(aspectRatioMode_.value_or(AspectRatioMode::Fill));
    isRenderLayerUnavailable_.store(false);
}

// Must run once the device is owned by a shared_ptr. The notifier is optional; without one, the
// layer is not torn down or rebuilt on app state changes.
void AvFoundationVideoRenderDevice::Initialize() {
    if (applicationStatusChangeNotifier_) {
        // The listeners get a weak pointer so that the notifier does not keep the device alive.
        // Otherwise the destructor, which disposes the registrations, would not run while they
        // exist.
        const std::weak_ptr<AvFoundationVideoRenderDevice> weakSelf = shared_from_this();
        willResignActiveRegistration_ = applicationStatusChangeNotifier_->RegisterWillResignActiveNotificationHandler(
            tavrin::event::EventHandler<>::CreateEventListener(&AvFoundationVideoRenderDevice::OnAppWillResignActive,
                                                               weakSelf));
        didBecomeActiveRegistration_ = applicationStatusChangeNotifier_->RegisterDidBecomeActiveNotificationHandler(
            tavrin::event::EventHandler<>::CreateEventListener(&AvFoundationVideoRenderDevice::OnAppDidBecomeActive,
                                                               weakSelf));
    }
    RebuildRenderLayer();
}

AvFoundationVideoRenderDevice::~AvFoundationVideoRenderDevice() {
    // Has to come first: the listener's callback holds a plain pointer to this device, which is
    // about to become invalid.
    if (boundsChangeListener_) {
        boundsChangeListener_->StopListeningForBoundsChanges();
        boundsChangeListener_.reset();
    }
    // The layer leaves the tree and the pool goes on the main queue; the task does not touch the device.
    auto host = std::move(caLayerWithSublayer_);
    // Moving the members out gives the task its own references. It may run after this destructor
    // has finished, so it must not reach them through the device.
    auto layer = std::move(renderLayer_);
    auto pool = std::move(pixelBufferPool_);
    dispatcher_->GetDispatcher()->Dispatch(
        [host, layer, pool]() mutable {
            // A layer that was not attached, or has already been taken out, has no superlayer and
            // is left as it is. The captured host is not used in the task; holding it keeps the
            // parent alive until the removal is done.
            if (layer && layer->GetSuperlayer()) {
                layer->RemoveFromSuperlayer();
            }
            pool.reset();
        },
        "tavrin::media::video::apple::AvFoundationVideoRenderDevice::~AvFoundationVideoRenderDevice()");
    if (didBecomeActiveRegistration_) {
        didBecomeActiveRegistration_->Dispose();
    }
    if (willResignActiveRegistration_) {
        willResignActiveRegistration_->Dispose();
    }
}

std::shared_ptr<AvFoundationVideoRenderDevice::DimensionsObservable>
AvFoundationVideoRenderDevice::GetViewportSizeObservable() const {
    return viewportSizeSubject_;
}

std::shared_ptr<AvFoundationVideoRenderDevice::DimensionsObservable>
AvFoundationVideoRenderDevice::GetContentSizeObservable() const {
    return contentSizeSubject_;
}

std::shared_ptr<AvFoundationVideoRenderDevice::AspectRatioModeObservable>
AvFoundationVideoRenderDevice::GetAspectRatioModeObservable() const {
    return aspectRatioModeSubject_;
}

std::shared_ptr<SampleBufferDisplayLayer> AvFoundationVideoRenderDevice::GetRenderLayer() const {
    // The lock covers the copying of the pointer, since the main queue can replace it meanwhile.
    // The result is null between teardown and rebuild, and a layer returned earlier may no longer
    // be the current one.
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return renderLayer_;
}

void AvFoundationVideoRenderDevice::OnAppWillResignActive() {
    // Frames that arrive once the teardown has run are dropped until the app becomes active and a
    // new layer is ready.
    DestroyRenderLayer();
}

void AvFoundationVideoRenderDevice::OnAppDidBecomeActive() {
    TAVRIN_LOG(logger_, Debug) << Address(this) << ": rebuilding render layer due to app becoming active";
    RebuildRenderLayer();
}

void AvFoundationVideoRenderDevice::RebuildRenderLayer() {
    // The task holds a strong reference, so the device cannot be destroyed before a pending
    // rebuild has run.
    auto self = shared_from_this();
    dispatcher_->GetDispatcher()->Dispatch(
        [self] {
            // The old listener, layer and pool must be gone before the new ones are set. This
            // depends on the nested dispatch running at once when already on the main queue, since
            // a teardown queued for later would remove the layer created below.
            self->DestroyRenderLayer();
            std::shared_ptr<SampleBufferDisplayLayer> layer;
            {
                // Held only while the members change. The ready callback and the attaching below
                // run outside this scope, so foreign code is not called under the lock taken here.
                std::lock_guard<std::recursive_mutex> lock(self->mutex_);
                layer = std::make_shared<SampleBufferDisplayLayer>();
                self->renderLayer_ = layer;
                // Fill and Automatic scale the picture until it covers the layer and crop what
                // sticks out; Letterbox shows the whole picture and may leave bars. Other values
                // keep the layer's own default.
                switch (self->aspectRatioMode_.value_or(AspectRatioMode::Fill)) {
                    case AspectRatioMode::Automatic:
                    case AspectRatioMode::Fill:
                        layer->SetVideoGravity(SampleBufferDisplayLayer::kGravityResizeAspectFill);
                        break;
                    case AspectRatioMode::Letterbox:
                        layer->SetVideoGravity(SampleBufferDisplayLayer::kGravityResizeAspect);
                        break;
                    default:
                        break;
                }
                // The device's bounds handling is stopped before the device goes.
                AvFoundationVideoRenderDevice* device = self.get();
                // A plain pointer is captured because a shared one would form a cycle: the device
                // owns the listener, and the listener owns this callback.
                self->boundsChangeListener_ = std::make_unique<CaLayerBoundsChangeListener>(
                    layer, [device] { device->OnRenderLayerBoundsChanged(); });
                // From here on Render accepts frames again, even though the layer may not be in a
                // layer tree yet.
                self->isRenderLayerUnavailable_.store(false);
            }
            if (self->nativeRenderLayerReadyCallback_) {
                // Without a host layer there is no scale to take over, so the screen's is set
                // before the layer is handed out.
                layer->SetContentsScale(platform::display::Screen::GetNativeScale());
                layer->RemoveAllAnimations();
                // The cast to the base class comes first because a void pointer carries no type:
                // the receiver must cast it back to Layer, not to the derived class. The raw
                // pointer transfers no ownership, and the callback runs again with a new layer
                // after each rebuild.
                self->nativeRenderLayerReadyCallback_(static_cast<platform::display::Layer*>(layer.get()));
                return;
            }
            self->caLayerWithSublayer_->AttachSublayer(layer);
            layer->RemoveAllAnimations();
            // A host scale of 1.0 or less is taken as not set up for the screen. On a screen with
            // scale 3 a host at 1.0 leads to 3.0, while a host at 2.0 keeps 2.0. The viewport size
            // is computed with this value, so a wrong scale would also be published there.
            double scale = self->caLayerWithSublayer_->GetCaLayer()->GetContentsScale();
            if (scale <= 1.0) {
                scale = platform::display::Screen::GetNativeScale();
            }
            layer->SetContentsScale(scale);
        },
        "void tavrin::media::video::apple::AvFoundationVideoRenderDevice::RebuildRenderLayer()");
}

void AvFoundationVideoRenderDevice::DestroyRenderLayer() {
    auto self = shared_from_this();
    dispatcher_->GetDispatcher()->Dispatch(
        [self] {
            // Render holds the same mutex for a whole frame, so the layer and pool cannot
            // disappear while a frame is using them.
            std::lock_guard<std::recursive_mutex> lock(self->mutex_);
            self->isRenderLayerUnavailable_.store(true);
            // The listener is stopped before the layer is released, so that no bounds change is
            // reported for a layer on its way out.
            if (self->boundsChangeListener_) {
                self->boundsChangeListener_->StopListeningForBoundsChanges();
                self->boundsChangeListener_.reset();
            }
            self->renderLayer_.reset();
            // Dropping the pool as well makes the next rendered frame create a new one, which also
            // publishes the content size again.
            self->pixelBufferPool_.reset();
        },
        "void tavrin::media::video::apple::AvFoundationVideoRenderDevice::DestroyRenderLayer()");
}

void AvFoundationVideoRenderDevice::OnRenderLayerBoundsChanged() {
    const auto size = GetCurrentLayerBoundsSize();
    TAVRIN_LOG(logger_, Debug) << Address(this) << ": render layer bounds has changed to [" << size << "]";
    // The published size is in pixels, not in the layer's own points.
    viewportSizeSubject_->OnNext(size);
}

pipeline::video::Dimensions AvFoundationVideoRenderDevice::GetCurrentLayerBoundsSize() const {
    // Takes the lock itself, so the same code can run on the main queue or, after a timeout, on
    // the calling thread.
    const auto read = [this] {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        pipeline::video::Dimensions size;
        if (renderLayer_) {
            const auto bounds = renderLayer_->GetBounds();
            const double scale = renderLayer_->GetContentsScale();
            // Bounds are in points and are multiplied by the scale: 375x667 at scale 2 gives
            // 750x1334. The cast cuts off fractions, so 100.5 points at scale 3 become 301 and not
            // 301.5. Without a layer the default size is returned.
            size.width = static_cast<uint64_t>(bounds.width * scale);
            size.height = static_cast<uint64_t>(bounds.height * scale);
        }
        return size;
    };
    auto future = dispatcher_->Dispatch<pipeline::video::Dimensions>(
        read,
        "tavrin::pipeline::video::Dimensions "
        "tavrin::media::video::apple::AvFoundationVideoRenderDevice::GetCurrentLayerBoundsSize() const");
    // A main thread waiting for this thread would never answer: the wait is bounded.
    if (future->WaitFor(kMainQueueWaitLimit) != threading::FutureStatus::Ready) {
        TAVRIN_LOG(logger_, Warn) << Address(this) << ": main queue did not answer the layer's bounds in time";
        // The size is then read on this thread under the mutex, so the caller still gets a value,
        // only without the main queue's part in it.
        return read();
    }
    return future->Get();
}

void AvFoundationVideoRenderDevice::Render(const std::shared_ptr<pipeline::Payload>& payload) {
    if (payload->GetMediaType() != pipeline::MediaType::kVideo) {
        return;
    }
    // Stays locked for the whole frame, including the copy and the enqueue. The mutex must be
    // recursive because layer methods called from here may lock it again on the same thread.
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Frames are dropped, not stored, while there is no usable layer.
    if (isRenderLayerUnavailable_.load()) {
        return;
    }
    // Before the first layer exists the status counts as unknown, not failed. The frame then still
    // sets up the pool and publishes the content size, and is discarded only at the enqueue step.
    const int32_t status = renderLayer_ ? renderLayer_->GetStatus() : SampleBufferDisplayLayer::kStatusUnknown;
    if (status != SampleBufferDisplayLayer::kStatusFailed) {
        // The order matters: RenderPayload uses the pool without testing it for null.
        EnsurePixelBufferPoolCreated(payload);
        RenderPayload(payload);
        return;
    }
    TAVRIN_LOG(logger_, Info) << Address(this) << ": rebuilding render layer due to failed status [" << status
                              << "] detected.";
    // Set here at once because the rebuild may run later. Until then further frames return early,
    // so they do not each start another rebuild; the current frame is lost.
    isRenderLayerUnavailable_.store(true);
    RebuildRenderLayer();
}

void AvFoundationVideoRenderDevice::EnsurePixelBufferPoolCreated(const std::shared_ptr<pipeline::Payload>& payload) {
    const auto& info = payload->GetPayloadInfo().GetVideoInfo();
    const auto protocol = payload->GetMediaProtocol();
    // The pool is reused while format, display size and storage size all stay the same. A change
    // in one of them needs a new pool, since these values are fixed in its attributes.
    if (pixelBufferPool_ && protocol == pixelBufferPoolMediaProtocol_ &&
        info.displayDimensions == pixelBufferPoolDisplayDimensions_ &&
        info.storageDimensions == pixelBufferPoolStorageDimensions_) {
        return;
    }
    // Dropped before the checks, so that when one of them throws no pool with the old format
    // remains and the next frame starts afresh.
    pixelBufferPool_.reset();
    // These two checks keep the padding computed below from going negative.
    TAVRIN_CHECK(info.storageDimensions.width >= info.displayDimensions.width,
                 "Detected invalid video widths: storage: [" << info.storageDimensions.width << "], display: ["
                                                             << info.displayDimensions.width << "]");
    TAVRIN_CHECK(info.storageDimensions.height >= info.displayDimensions.height,
                 "Detected invalid video heights: storage: [" << info.storageDimensions.height << "], display: ["
                                                              << info.displayDimensions.height << "]");
    // The table starts at I420, so the distance from it is the index. A format below I420 makes
    // the unsigned difference wrap, which the first condition catches. The test against 7 comes
    // before the shift and the table access and keeps both in range; an index of 3 passes it but
    // finds its bit clear and is refused.
    const auto index = static_cast<unsigned>(protocol) - static_cast<unsigned>(pipeline::MediaProtocol::kI420);
    TAVRIN_CHECK(static_cast<unsigned>(protocol) >= static_cast<unsigned>(pipeline::MediaProtocol::kI420) &&
                     index < 7 && ((kAcceptedPixelFormatMask >> index) & 1u) != 0,
                 "Unable to convert [" << protocol << "] to a pixel buffer pixel format");

    PixelBufferPool::Attributes attributes;
    attributes.pixelFormat = kPixelFormats[index];
    attributes.width = info.displayDimensions.width;
    attributes.height = info.displayDimensions.height;
    // Storage beyond the visible picture becomes padding on the right and at the bottom: 1920x1080
    // stored as 1920x1088 gives 0 extra columns and 8 extra rows. This matches the converter,
    // which copies whole storage rows.
    attributes.extendedPixelsRight = info.storageDimensions.width - info.displayDimensions.width;
    attributes.extendedPixelsBottom = info.storageDimensions.height - info.displayDimensions.height;
    int32_t status = 0;
    pixelBufferPool_ = PixelBufferPool::Create(attributes, &status);
    TAVRIN_CHECK(status == 0 && pixelBufferPool_ != nullptr,
                 "Unable to execute [CVPixelBufferPoolCreate( kCFAllocatorDefault, nullptr, (__bridge "
                 "CFDictionaryRef)mutablePixelBufferAttributes, &pixelBufferPool_)]. Error: "
                     << DescribeStatus(status));
    // Remembered only once the pool exists, so the comparison at the top describes the pool in
    // use.
    pixelBufferPoolMediaProtocol_ = protocol;
    pixelBufferPoolDisplayDimensions_ = info.displayDimensions;
    pixelBufferPoolStorageDimensions_ = info.storageDimensions;
    // Published when a pool is created and not for each frame: at the first frame, after a change
    // of format or size, and after a teardown.
    contentSizeSubject_->OnNext(info.displayDimensions);
}

void AvFoundationVideoRenderDevice::RenderPayload(const std::shared_ptr<pipeline::Payload>& payload) {
    const auto protocol = payload->GetMediaProtocol();
    // The pool step accepts more formats than this one. A payload that is not NV12 throws here
    // before a pixel buffer is taken from the pool.
    TAVRIN_CHECK(protocol == pipeline::MediaProtocol::kNv12,
                 "Cannot render video data with pixel format [" << protocol << "]");
    int32_t status = 0;
    const auto pixelBuffer = pixelBufferPool_->CreatePixelBuffer(&status);
    TAVRIN_CHECK(status == 0 && pixelBuffer != nullptr,
                 "Unable to execute [CVPixelBufferPoolCreatePixelBuffer(kCFAllocatorDefault, pixelBufferPool_, "
                 "&pixelBuffer)]. Error: "
                     << DescribeStatus(status));
    // Both conditions are needed: a frame from a camera facing away from the user, or without a
    // known facing mode, is shown unmirrored even with auto mirroring on.
    const bool mirror = autoMirroringEnabled_ && payload->GetPayloadInfo().GetVideoInfo().sourceDeviceFacingMode ==
                                                     pipeline::SourceDeviceFacingMode::kUserFacing;
    std::shared_ptr<platform::apple::SampleBuffer> sample;
    TAVRIN_CHECK(
        payloadToNativeFrameConverterStrategy_->TryConvertToCmSampleBuffer(payload, pixelBuffer, mirror, &sample),
        "Unable to convert payload [" << *payload << "] to a CMSampleBufferRef");
    // Makes the layer show the frame as soon as it can instead of waiting for its presentation
    // time. Passing true creates the attachments array if the sample has none yet.
    for (auto& attachments : *sample->GetSampleAttachmentsArray(true)) {
        attachments.displayImmediately = true;
    }
    // A frame that finds no layer or a busy one is dropped rather than queued, which keeps late
    // frames from piling up. The message is throttled to one in 2 seconds, as this can happen at
    // frame rate.
    if (renderLayer_ && renderLayer_->IsReadyForMoreMediaData()) {
        renderLayer_->Enqueue(sample);
        return;
    }
    TAVRIN_LOG_THROTTLED(logger_, Info, std::chrono::seconds(2))
        << Address(this) << ": AVFoundation render layer is discarding payload [" << *payload
        << "] because it is not ready for data currently";
}

}  // namespace apple
}  // namespace video
}  // namespace media
}  // namespace tavrin
