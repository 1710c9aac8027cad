#pragma once

#include "Media/IMediaSourceControl.h"
#include "Media/MediaStatus.h"
#include "Media/SourceDeviceConstraintSet.h"
#include "Media/SourceDeviceFlashMode.h"

#include "Pipeline/SourceDeviceFacingMode.h"

#include <boost/optional.hpp>

namespace tavrin {
namespace media {
namespace video {

// The settings of a camera that can change while it captures; each answers OK when applied.
class IVideoSourceControl : public IMediaSourceControl {
public:
    virtual MediaStatus SetPreferredFacingMode(const boost::optional<pipeline::SourceDeviceFacingMode>& facingMode) = 0;
    virtual MediaStatus SetPreferredFlashMode(SourceDeviceFlashMode flashMode) = 0;
    virtual MediaStatus SetResolutionConstraints(const SourceDeviceConstraintSet& width,
                                                 const SourceDeviceConstraintSet& height) = 0;
    virtual MediaStatus SetFrameRateConstraints(const SourceDeviceConstraintSet& frameRate) = 0;
    virtual MediaStatus SetAutoFocusModeConstraints(const SourceDeviceConstraintSet& autoFocusMode) = 0;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
