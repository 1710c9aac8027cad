#pragma once

#include "Media/IRenderDevice.h"

#include "Pipeline/PayloadFlows.h"

#include <memory>

namespace tavrin {
namespace media {

// The last stage of a pipeline: hands every payload to a render device it does not own, and drops
// it once the device is gone. Never calls the next sink.
class RenderDeviceSinkFilter final : public pipeline::ISharedPayloadFilter {
public:
    explicit RenderDeviceSinkFilter(const std::weak_ptr<IRenderDevice>& renderDevice) : renderDevice_(renderDevice) {}

    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override;
    void Print(std::ostream* stream) const override;

private:
    const std::weak_ptr<IRenderDevice> renderDevice_;
};

}  // namespace media
}  // namespace tavrin
