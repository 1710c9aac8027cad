#pragma once

#include "Media/IRenderDeviceBuilder.h"

namespace tavrin {
namespace system {
class Uri;
}  // namespace system
namespace media {

// Builds the render device that plays a streaming media stream from its playlist.
class IPlayerRenderDeviceBuilder : public virtual IRenderDeviceBuilder {
public:
    ~IPlayerRenderDeviceBuilder() override = default;

    virtual IPlayerRenderDeviceBuilder& WithPlaylist(const system::Uri& playlist) = 0;
    virtual IPlayerRenderDeviceBuilder& WithWidevineServiceCertificate(const system::Uri& certificate) = 0;
};

}  // namespace media
}  // namespace tavrin
