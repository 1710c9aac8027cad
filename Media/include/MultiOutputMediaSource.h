#pragma once

#include "Media/IMediaSource.h"
#include "Media/IRenderDevice.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace tavrin {
namespace media {

// Fans one source out to any number of render devices, the most recently attached first. The first
// Attach attaches this object to the wrapped source, the Detach that balances the last Attach
// detaches it. Devices are held weakly: a destroyed device is skipped, and its entries go at the
// next Detach. Render may run on one thread while devices attach and detach on others, also from
// inside a device's own Render: devices are called with no lock held, and a payload is rendered
// from a snapshot of the list, so it allocates nothing. Must be owned by a shared pointer.
class MultiOutputMediaSource final : public IMediaSource,
                                     public IRenderDevice,
                                     public std::enable_shared_from_this<MultiOutputMediaSource> {
public:
    MultiOutputMediaSource(const std::shared_ptr<IRenderDeviceState>& state,
                           const std::shared_ptr<IMediaSource>& source);

    void Attach(const std::weak_ptr<IRenderDevice>& renderDevice) override;
    // Throws TavrinException when no Attach is left to balance.
    void Detach() override;
    std::shared_ptr<IMediaSourceControl> GetControls() const override;
    void Render(const std::shared_ptr<pipeline::Payload>& payload) override;
    std::shared_ptr<IRenderDeviceState> GetState() const override { return state_; }
    std::shared_ptr<IRenderDeviceControl> GetRenderDeviceControls() override { return nullptr; }

private:
    using Devices = std::vector<std::weak_ptr<IRenderDevice>>;

    std::shared_ptr<const Devices> Snapshot() const;

    const std::shared_ptr<IRenderDeviceState> state_;
    const std::shared_ptr<IMediaSource> source_;
    std::atomic<int64_t> attachCount_{0};
    // Replaced, never changed in place, so that a snapshot stays valid while it is rendered to.
    mutable std::mutex devicesMutex_;
    std::shared_ptr<const Devices> devices_;
};

}  // namespace media
}  // namespace tavrin
