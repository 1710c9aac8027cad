#pragma once

#include "Media/IPlayerRenderDeviceBuilder.h"

namespace tavrin {
namespace system {
class Uri;
}  // namespace system
namespace media {

// Stands in where the platform has no player: says so in the log and builds devices that play
// nothing. Neither URI is interpreted.
class NullPlayerRenderDeviceBuilder final : public IPlayerRenderDeviceBuilder {
public:
    NullPlayerRenderDeviceBuilder& WithPlaylist(const system::Uri& playlist) override;
    NullPlayerRenderDeviceBuilder& WithWidevineServiceCertificate(const system::Uri& certificate) override;
    std::shared_ptr<IRenderDevice> BuildRenderDevice() override;
};

}  // namespace media
}  // namespace tavrin
