#pragma once

#include "Common/Disposable/IWrappableInDisposable.h"

#include <memory>

namespace tavrin {
namespace media {

class IMediaSourceControl;
class IRenderDevice;

// A local source of media payloads (a camera, a microphone, a file, a test signal). It delivers its
// payloads to the one render device attached to it, held weakly; a device that is gone is skipped.
class IMediaSource : public disposable::IWrappableInDisposable {
public:
    // Replaces the attached device.
    virtual void Attach(const std::weak_ptr<IRenderDevice>& renderDevice) = 0;
    virtual void Detach() = 0;
    virtual std::shared_ptr<IMediaSourceControl> GetControls() const = 0;
};

}  // namespace media
}  // namespace tavrin
