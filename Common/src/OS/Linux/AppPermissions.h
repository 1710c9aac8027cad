#pragma once

#include "Common/OS/IAppPermissions.h"

#include <memory>

namespace tavrin {
namespace os {
namespace event {
namespace linux {
class ApplicationEventSource;
}
}  // namespace event

namespace linux {

// Background audio is allowed when the application declares the "audio" background mode; video
// recording in the background never is.
class AppPermissions : public IAppPermissions {
public:
    explicit AppPermissions(const std::shared_ptr<os::event::linux::ApplicationEventSource>& source = DefaultSource());

    bool CanPlayAudioInBackground() const override { return canPlayAudioInBackground_; }
    bool CanRecordAudioInBackground() const override { return canRecordAudioInBackground_; }
    bool CanRecordVideoInBackground() const override { return false; }

private:
    static std::shared_ptr<os::event::linux::ApplicationEventSource> DefaultSource();

    bool canPlayAudioInBackground_;
    bool canRecordAudioInBackground_;
};

}  // namespace linux
}  // namespace os
}  // namespace tavrin
