/*
 * Sits between a media source and a render device: Attach registers this object as the source's
 * device, and Render puts identifier_ on a payload before handing it to the real device. That
 * device is held weakly under renderDeviceMutex_, so it can vanish between calls.
 */
#include "Media/IdentifierSettingMediaSource.h"

#include "Common/System/Checks.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"

namespace tavrin {
namespace media {

void IdentifierSettingMediaSource::Attach(const std::weak_ptr<IRenderDevice>& renderDevice) {
    {
        std::lock_guard<std::mutex> lock(renderDeviceMutex_);
        renderDevice_ = renderDevice;
    }
    // The device is stored first, so a payload that the source delivers while attaching already
    // finds it.
    source_->Attach(std::weak_ptr<IRenderDevice>(shared_from_this()));
}

void IdentifierSettingMediaSource::Detach() {
    source_->Detach();
    std::lock_guard<std::mutex> lock(renderDeviceMutex_);
    renderDevice_.reset();
}

void IdentifierSettingMediaSource::Render(const std::shared_ptr<pipeline::Payload>& payload) {
    const auto renderDevice = LockDevice();
    // Without a live device the payload is dropped silently.
    if (!renderDevice) {
        return;
    }
    pipeline::PayloadBuilder builder(payload);
    builder.WithPayloadIdentifier(identifier_);
    renderDevice->Render(builder.BuildPayloadWithMoving());
}

std::shared_ptr<IRenderDeviceState> IdentifierSettingMediaSource::GetState() const {
    const auto renderDevice = LockDevice();
    TAVRIN_DEBUG_ASSERT(renderDevice != nullptr, "Calling GetState before setting valid render device via Attach");
    return renderDevice ? renderDevice->GetState() : nullptr;
}

std::shared_ptr<IRenderDevice> IdentifierSettingMediaSource::LockDevice() const {
    // The returned strong pointer keeps the device alive while the caller uses it, with the mutex
    // already released.
    std::lock_guard<std::mutex> lock(renderDeviceMutex_);
    return renderDevice_.lock();
}

}  // namespace media
}  // namespace tavrin
