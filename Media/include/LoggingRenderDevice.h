/*
 * A wrapper that can stand wherever a render device is expected: payloads go through Render to the
 * device it holds, and requests for state and controls are answered by that device.
 */
#pragma once

#include "Media/IRenderDevice.h"

#include "Common/Logging/Logger.h"
#include "Common/System/IPrintable.h"

#include <atomic>
#include <memory>

namespace tavrin {
namespace media {

// Reports once on which thread and with which payload rendering begins; forwards every call.
class LoggingRenderDevice final : public IRenderDevice, public system::IPrintable {
public:
    LoggingRenderDevice(const std::shared_ptr<IRenderDevice>& renderDevice,
                        const std::shared_ptr<logging::Logger>& logger)
        : renderDevice_(renderDevice), logger_(logger) {}

    void Render(const std::shared_ptr<pipeline::Payload>& payload) override;
    // Listeners registered on this state hear the inner device directly. The pointer is used
    // unchecked, so the wrapper needs a non-null device.
    std::shared_ptr<IRenderDeviceState> GetState() const override { return renderDevice_->GetState(); }
    std::shared_ptr<IRenderDeviceControl> GetRenderDeviceControls() override {
        return renderDevice_->GetRenderDeviceControls();
    }
    void Print(std::ostream* stream) const override;

private:
    const std::shared_ptr<IRenderDevice> renderDevice_;
    const std::shared_ptr<logging::Logger> logger_;
    // Atomic because Render may be entered from several threads. The flag belongs to the wrapper,
    // not to the wrapped device.
    std::atomic<bool> firstRenderLogged_{false};
};

}  // namespace media
}  // namespace tavrin
