#pragma once

#include <cstdint>
#include <memory>

namespace tavrin {
namespace media {

// Defined with the SDK's media types; declared here so that sources need not see them.
enum class MediaStatus : int32_t;

// Starts and stops a media source. Controls may decorate one another; the kinds of control a source
// offers (camera, microphone) are found by walking the chain with Unwrap.
class IMediaSourceControl {
public:
    virtual ~IMediaSourceControl() = default;

    virtual MediaStatus Start() = 0;
    virtual MediaStatus Stop() = 0;
    // Asks for a fresh start of the signal (a key frame, for video); a source that has nothing to
    // recover ignores it.
    virtual void RecoverSignal() {}
    // The control this one decorates, or this control itself when it decorates none.
    virtual std::shared_ptr<IMediaSourceControl> Unwrap() = 0;
};

}  // namespace media
}  // namespace tavrin
