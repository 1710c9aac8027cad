#pragma once

#include "Sdk/Media/Audio/AudioEchoCancelationMode.h"
#include "Sdk/Media/Audio/PolarPattern.h"
#include "Sdk/Media/MediaStatus.h"

#include "Media/IMediaSourceControl.h"
#include "Pipeline/SourceDeviceFacingMode.h"
#include "Pipeline/SourceDeviceLocation.h"

#include <boost/optional.hpp>

namespace tavrin {
namespace media {
namespace audio {

// The choice of microphone and its processing. The selections take effect, at the latest, with
// EnsurePendingUpdatesApplied, which reports how that went.
class IAudioSourceControl : public IMediaSourceControl {
public:
    virtual void SelectDataSourceBasedOnProperties(const boost::optional<pipeline::SourceDeviceFacingMode>& facingMode,
                                                   const boost::optional<pipeline::SourceDeviceLocation>& location,
                                                   const boost::optional<PolarPattern>& polarPattern) = 0;
    virtual void SelectAudioEchoCancelationMode(const boost::optional<AudioEchoCancelationMode>& mode) = 0;
    virtual MediaStatus EnsurePendingUpdatesApplied() = 0;
};

}  // namespace audio
}  // namespace media
}  // namespace tavrin
