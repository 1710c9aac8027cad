#pragma once

#include "Media/IMediaSource.h"

#include <memory>

namespace tavrin {
namespace media {

// A source paired with controls it does not provide itself.
class MediaSourceWithControls final : public IMediaSource {
public:
    // Throws TavrinException for null controls; a null source is accepted.
    MediaSourceWithControls(const std::shared_ptr<IMediaSource>& source,
                            const std::shared_ptr<IMediaSourceControl>& controls);

    void Attach(const std::weak_ptr<IRenderDevice>& renderDevice) override { source_->Attach(renderDevice); }
    void Detach() override { source_->Detach(); }
    std::shared_ptr<IMediaSourceControl> GetControls() const override { return controls_; }

private:
    const std::shared_ptr<IMediaSource> source_;
    const std::shared_ptr<IMediaSourceControl> controls_;
};

}  // namespace media
}  // namespace tavrin
