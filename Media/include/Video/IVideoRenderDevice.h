#pragma once

#include "Media/IRenderDevice.h"
#include "Media/Video/AspectRatioMode.h"

#include "Common/Observable/IObservable.h"
#include "Pipeline/Video/Dimensions.h"

#include <exception>
#include <memory>

namespace tavrin {
namespace media {
namespace video {

// A render device that shows video.
class IVideoRenderDevice : public IRenderDevice {
public:
    using DimensionsObservable = observable::IObservable<pipeline::video::Dimensions, std::exception>;
    using AspectRatioModeObservable = observable::IObservable<AspectRatioMode, std::exception>;

    // The size of the view the device draws into, the size of the content it shows and how it fits one into
    // the other. A device without a view of its own knows none of them and gives null.
    virtual std::shared_ptr<DimensionsObservable> GetViewportSizeObservable() const { return nullptr; }
    virtual std::shared_ptr<DimensionsObservable> GetContentSizeObservable() const { return nullptr; }
    virtual std::shared_ptr<AspectRatioModeObservable> GetAspectRatioModeObservable() const { return nullptr; }
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
