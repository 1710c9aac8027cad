#pragma once

#include <memory>

namespace tavrin {
namespace media {

class IMediaSourceControl;

// A local source of media payloads (a camera, a microphone, a file, a test signal).
class IMediaSource {
public:
    virtual ~IMediaSource() = default;

    virtual std::shared_ptr<IMediaSourceControl> GetControls() const = 0;
};

}  // namespace media
}  // namespace tavrin
