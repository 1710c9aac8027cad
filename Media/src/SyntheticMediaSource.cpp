/*
 * Passes payloads from a worker to the render device attached at the time. Attach and Detach swap
 * the device under a spin lock and raise a counter; the worker's callback keeps its own copy of
 * the device and takes the lock only when the counter has moved. The callback also holds a
 * shared_ptr to the source, so the source cannot be destroyed while the worker keeps the callback.
 */
#include "Media/SyntheticMediaSource.h"

#include "Media/IRenderDevice.h"
#include "Media/MediaFrameReaderWorker.h"
#include "Pipeline/MediaSinkHandler2.h"

#include <mutex>
#include <utility>

namespace tavrin {
namespace media {

namespace {

// MediaStatus is defined with the SDK's media types; 0 is its "OK".
constexpr auto kMediaStatusOk = static_cast<MediaStatus>(0);

}  // namespace

SyntheticMediaSource::SyntheticMediaSource(const std::shared_ptr<MediaFrameReaderWorker>& worker) : worker_(worker) {}

SyntheticMediaSource::~SyntheticMediaSource() {
    worker_->Stop();
}

void SyntheticMediaSource::Attach(const std::weak_ptr<IRenderDevice>& renderDevice) {
    // The previous reference is let go after the lock.
    std::weak_ptr<IRenderDevice> previous = renderDevice;
    const std::lock_guard<tavrin::threading::SpinLock> lock(renderDeviceLock_);
    renderDevice_.swap(previous);
    attachments_.fetch_add(1, std::memory_order_release);
}

void SyntheticMediaSource::Detach() {
    std::weak_ptr<IRenderDevice> previous;
    const std::lock_guard<tavrin::threading::SpinLock> lock(renderDeviceLock_);
    renderDevice_.swap(previous);
    attachments_.fetch_add(1, std::memory_order_release);
}

std::shared_ptr<IMediaSourceControl> SyntheticMediaSource::GetControls() const {
    return std::const_pointer_cast<SyntheticMediaSource>(shared_from_this());
}

MediaStatus SyntheticMediaSource::Start() {
    auto self = shared_from_this();
    worker_->Start([self, attached = AttachedDevice{}](const std::shared_ptr<pipeline::Payload>& payload) mutable {
        self->OnPayloadFromWorker(payload, &attached);
    });
    return kMediaStatusOk;
}

MediaStatus SyntheticMediaSource::Stop() {
    worker_->Stop();
    return kMediaStatusOk;
}

std::shared_ptr<IMediaSourceControl> SyntheticMediaSource::Unwrap() {
    return shared_from_this();
}

void SyntheticMediaSource::OnPayloadFromWorker(const std::shared_ptr<pipeline::Payload>& payload,
                                               AttachedDevice* attached) const {
    // With 1 cached and two calls to Attach since, the counter reads 3: one refresh copies the
    // newest device and caches 3.
    if (attachments_.load(std::memory_order_acquire) != attached->attachment) {
        const std::lock_guard<tavrin::threading::SpinLock> lock(renderDeviceLock_);
        attached->device = renderDevice_;
        // Read again under the lock, so the number belongs to the device just copied; the lock
        // gives the ordering, so relaxed is enough.
        attached->attachment = attachments_.load(std::memory_order_relaxed);
    }
    // With no device attached, or one already destroyed, this is null and the payload is dropped.
    if (const auto renderDevice = attached->device.lock()) {
        renderDevice->Render(payload);
    }
}

}  // namespace media
}  // namespace tavrin
