#pragma once

#include "Media/IMediaSource.h"
#include "Media/IRenderDevice.h"

#include <memory>

namespace tavrin {
namespace media {

// The media source of a platform source and its controls: attaching a render device makes it the
// sink of the source's frames. TSource holds the source as its member `source`.
template <typename TSource, typename TControls>
class MediaSourceFacade final : public IMediaSource {
public:
    MediaSourceFacade(std::shared_ptr<TSource> source, std::shared_ptr<TControls> controls)
        : source_(std::move(source)), controls_(std::move(controls)) {}

    void Attach(const std::weak_ptr<IRenderDevice>& renderDevice) override {
        source_->source->SetAttachedRenderDevice(renderDevice);
    }
    void Detach() override { source_->source->SetAttachedRenderDevice(std::weak_ptr<IRenderDevice>()); }
    std::shared_ptr<IMediaSourceControl> GetControls() const override { return controls_; }

private:
    const std::shared_ptr<TSource> source_;
    const std::shared_ptr<TControls> controls_;
};

}  // namespace media
}  // namespace tavrin
