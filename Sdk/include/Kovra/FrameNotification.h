#pragma once

#include "Sdk/Kovra/MediaFormat.h"
#include "Sdk/Media/NativeFrame.h"

#include <functional>

namespace tavrin {
namespace kovra {

// One frame of a track about to be rendered, valid only during the frame-ready callback that receives it:
// the application may read it, write a frame of its own in its place, or drop it. A frame that is neither
// written nor dropped is rendered unchanged.
class FrameNotification {
public:
    virtual ~FrameNotification() = default;

    // Calls the callback with the frame in the pipeline's own format, or not at all when it cannot be read. The
    // frame is the platform's pixel buffer; on Linux, media::platform::apple::NativeFrameImage::TryRead
    // ("Media/Platform/Apple/NativeFrameImage.h") copies its planes out.
    virtual void Read(const std::function<void(media::NativeFrame*)>& callback) const = 0;
    // The same in the given format.
    virtual void Read(MediaFormat format, const std::function<void(media::NativeFrame*)>& callback) const = 0;
    // Renders the given frame instead; the application keeps ownership of it.
    virtual void Write(media::NativeFrame* const& frame) const = 0;
    virtual void Drop() const = 0;
};

}  // namespace kovra
}  // namespace tavrin
