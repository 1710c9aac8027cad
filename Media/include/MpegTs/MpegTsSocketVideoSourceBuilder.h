#pragma once

#include "Media/Video/PendingVideoSourceBuilder.h"

#include <memory>

namespace tavrin {
namespace media {
namespace mpegts {
class MpegTsSocketMediaSourceAddressProvider;
class MpegTsSocketMediaSourceBuilderProvider;
}  // namespace mpegts
}  // namespace media
namespace media {
namespace mpegts {

// Builds video sources received as MPEG-TS on a socket.
class MpegTsSocketVideoSourceBuilder final : public video::PendingVideoSourceBuilder {
public:
    MpegTsSocketVideoSourceBuilder(
        const std::shared_ptr<mpegts::MpegTsSocketMediaSourceBuilderProvider>& builderProvider,
        const std::shared_ptr<mpegts::MpegTsSocketMediaSourceAddressProvider>& addressProvider)
        : video::PendingVideoSourceBuilder("MpegTsSocketVideoSourceBuilder"),
          builderProvider_(builderProvider),
          addressProvider_(addressProvider) {}

    const std::shared_ptr<mpegts::MpegTsSocketMediaSourceBuilderProvider>& GetBuilderProvider() const {
        return builderProvider_;
    }
    const std::shared_ptr<mpegts::MpegTsSocketMediaSourceAddressProvider>& GetAddressProvider() const {
        return addressProvider_;
    }

private:
    const std::shared_ptr<mpegts::MpegTsSocketMediaSourceBuilderProvider> builderProvider_;
    const std::shared_ptr<mpegts::MpegTsSocketMediaSourceAddressProvider> addressProvider_;
};

}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
