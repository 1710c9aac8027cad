#pragma once

#include "Media/IMediaSource.h"
#include "Media/IRenderDevice.h"

#include "Pipeline/PayloadIdentifier.h"

#include <memory>
#include <mutex>

namespace tavrin {
namespace media {

// Stamps every payload of the wrapped source with one identifier before it reaches the attached
// device. Attach and Detach may run on any thread while payloads flow; the device reference is
// exchanged under a lock that Render holds only to copy it. Must be owned by a shared pointer.
class IdentifierSettingMediaSource final : public IMediaSource,
                                           public IRenderDevice,
                                           public std::enable_shared_from_this<IdentifierSettingMediaSource> {
public:
    IdentifierSettingMediaSource(const std::shared_ptr<IMediaSource>& source,
                                 const pipeline::PayloadIdentifier& identifier)
        : source_(source), identifier_(identifier) {}

    // Stores the device, then attaches this object to the wrapped source.
    void Attach(const std::weak_ptr<IRenderDevice>& renderDevice) override;
    void Detach() override;
    std::shared_ptr<IMediaSourceControl> GetControls() const override { return source_->GetControls(); }
    void Render(const std::shared_ptr<pipeline::Payload>& payload) override;
    // The attached device's state; empty, with a report, while no live device is attached.
    std::shared_ptr<IRenderDeviceState> GetState() const override;
    std::shared_ptr<IRenderDeviceControl> GetRenderDeviceControls() override { return nullptr; }

private:
    std::shared_ptr<IRenderDevice> LockDevice() const;

    const std::shared_ptr<IMediaSource> source_;
    const pipeline::PayloadIdentifier identifier_;
    mutable std::mutex renderDeviceMutex_;
    std::weak_ptr<IRenderDevice> renderDevice_;
};

}  // namespace media
}  // namespace tavrin
