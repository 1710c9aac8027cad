#pragma once

namespace tavrin {
namespace os {

// What the application may keep doing while it is in the background.
class IAppPermissions {
public:
    virtual ~IAppPermissions() = default;

    virtual bool CanPlayAudioInBackground() const = 0;
    virtual bool CanRecordAudioInBackground() const = 0;
    virtual bool CanRecordVideoInBackground() const = 0;
};

}  // namespace os
}  // namespace tavrin
