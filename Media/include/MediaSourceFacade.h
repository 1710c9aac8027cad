#pragma once

#include "Media/IMediaSource.h"

#include <memory>

namespace tavrin {
namespace media {

class IMediaSourceControl;
class IRenderDevice;

// A media source over a T that hands its payloads to the device set with T::SetRenderDevice.
template <typename T>
class MediaSourceFacade final : public IMediaSource {
public:
    MediaSourceFacade(std::shared_ptr<T> target, std::shared_ptr<IMediaSourceControl> control)
        : target_(std::move(target)), control_(std::move(control)) {}

    void Attach(const std::weak_ptr<IRenderDevice>& renderDevice) override { target_->SetRenderDevice(renderDevice); }
    void Detach() override { target_->SetRenderDevice(std::weak_ptr<IRenderDevice>()); }
    std::shared_ptr<IMediaSourceControl> GetControls() const override { return control_; }

private:
    const std::shared_ptr<T> target_;
    const std::shared_ptr<IMediaSourceControl> control_;
};

}  // namespace media
}  // namespace tavrin
