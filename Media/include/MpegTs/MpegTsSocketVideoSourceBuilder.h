#pragma once

#include "Media/Video/PendingVideoSourceBuilder.h"

#include "Pipeline/PayloadIdentifier.h"

#include <memory>

#include <boost/optional.hpp>

namespace tavrin {
namespace media {
namespace mpegts {
class MpegTsSocketMediaSourceAddressProvider;
class MpegTsSocketMediaSourceBuilderProvider;
}  // namespace mpegts
}  // namespace media
namespace media {
namespace mpegts {

// Builds video sources received as MPEG-TS on a socket: the video tail of the address's builder, whose
// demultiplexer gives the video stream the identifier set here. Other settings are accepted and ignored.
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

    IMediaSourceBuilder& WithMediaSourceIdentifier(const pipeline::PayloadIdentifier& identifier) override;
    // Throws TavrinException without an identifier or without a configured address.
    std::shared_ptr<IMediaSource> BuildMediaSource() const override;

private:
    const std::shared_ptr<mpegts::MpegTsSocketMediaSourceBuilderProvider> builderProvider_;
    const std::shared_ptr<mpegts::MpegTsSocketMediaSourceAddressProvider> addressProvider_;
    boost::optional<pipeline::PayloadIdentifier> outputPayloadIdentifier_;
};

}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
