/*
 * Adds display size, rotation and focus settings to the general media source builder, for sources
 * that produce video.
 */
#pragma once

#include "Media/IMediaSourceBuilder.h"
#include "Media/Video/AutoFocusMode.h"
#include "Media/Video/VideoSourceRotationMode.h"
#include "Pipeline/Video/Dimensions.h"

namespace tavrin {
namespace media {
namespace video {

// In a chained call, use these setters first: the inherited ones return IMediaSourceBuilder&,
// through which the video settings can't be reached.
class IVideoSourceBuilder : public IMediaSourceBuilder {
public:
    virtual IVideoSourceBuilder& WithDisplayDimensions(const pipeline::video::Dimensions& dimensions) = 0;
    virtual IVideoSourceBuilder& WithVideoSourceRotationMode(VideoSourceRotationMode rotationMode) = 0;
    virtual IVideoSourceBuilder& WithAutoFocusMode(AutoFocusMode autoFocusMode) = 0;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
