#pragma once

#include "Media/IRenderDeviceControl.h"

#include <boost/optional.hpp>

#include <cstdint>

namespace tavrin {
namespace media {
namespace audio {

enum class AudioEchoCancelationMode : int32_t;

// Changes the settings of a running audio render device; a setting takes effect when applied.
class IAudioRenderDeviceControl : public IRenderDeviceControl {
public:
    virtual void SetAudioEchoCancelationMode(const boost::optional<AudioEchoCancelationMode>& mode) = 0;
    virtual void Apply() = 0;
};

}  // namespace audio
}  // namespace media
}  // namespace tavrin
