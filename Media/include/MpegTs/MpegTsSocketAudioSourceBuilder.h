/*
 * Adds to the pending audio source builder two shared providers, fixed at construction, which
 * callers fetch through the getters.
 */
#pragma once

#include "Media/Audio/PendingAudioSourceBuilder.h"

#include <memory>

namespace tavrin {
namespace media {
namespace mpegts {
// Forward declarations are enough here, as the header only copies and returns shared pointers to
// these types.
class MpegTsSocketMediaSourceAddressProvider;
class MpegTsSocketMediaSourceBuilderProvider;
}  // namespace mpegts
}  // namespace media
namespace media {
namespace mpegts {

// Builds audio sources received as MPEG-TS on a socket.
class MpegTsSocketAudioSourceBuilder final : public audio::PendingAudioSourceBuilder {
public:
    // Does not ask the address provider for its address, so an unset one does not throw here but
    // at GetSourceAddress.
    MpegTsSocketAudioSourceBuilder(
        const std::shared_ptr<mpegts::MpegTsSocketMediaSourceBuilderProvider>& builderProvider,
        const std::shared_ptr<mpegts::MpegTsSocketMediaSourceAddressProvider>& addressProvider)
        : audio::PendingAudioSourceBuilder("MpegTsSocketAudioSourceBuilder"),
          builderProvider_(builderProvider),
          addressProvider_(addressProvider) {}

    // The reference is to the builder's own member: copy the pointer to keep the provider beyond
    // the builder's life.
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
