#pragma once

namespace tavrin {
namespace media {

// A local source of media payloads (a camera, a microphone, a file, a test signal).
class IMediaSource {
public:
    virtual ~IMediaSource() = default;
};

}  // namespace media
}  // namespace tavrin
