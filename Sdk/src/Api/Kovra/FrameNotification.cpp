/*
 * Gives applications raw frame pointers over a notification that works with frame holders. The
 * public Read overloads differ in how the format is given and meet in the one taking an optional
 * protocol.
 */
#include "Sdk/Api/Kovra/FrameNotification.h"

#include "Sdk/Api/Kovra/MediaFormatConverter.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

void FrameNotification::Read(const std::function<void(media::NativeFrame*)>& callback) const {
    Read(boost::none, callback);
}

void FrameNotification::Read(tavrin::kovra::MediaFormat format,
                             const std::function<void(media::NativeFrame*)>& callback) const {
    Read(MediaFormatConverter::ConvertMediaFormatToMediaProtocol(format), callback);
}

void FrameNotification::Read(const boost::optional<pipeline::MediaProtocol>& desiredFormat,
                             const std::function<void(media::NativeFrame*)>& callback) const {
    // The lambda refers to the callback without copying it, so it must run before this call
    // returns.
    notification_.Read(
        [&callback](const media::NativeFrameHolder& holder) {
            // Without an engaged holder the callback is not called at all, rather than called with
            // null.
            if (holder.IsEngaged()) {
                callback(holder.GetFrame());
            }
        },
        desiredFormat);
}

void FrameNotification::Write(media::NativeFrame* const& frame) const {
    // No release function: the application keeps its frame.
    const media::NativeFrameHolder holder(frame, nullptr);
    // The holder is a local and ends with this call, while the frame remains.
    notification_.Write(holder);
}

void FrameNotification::Drop() const {
    notification_.Drop();
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
