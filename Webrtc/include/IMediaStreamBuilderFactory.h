#pragma once

#include <memory>

namespace tavrin {
namespace webrtc {

class IMediaStreamBuilder;
class IRtcPeerConnectionBuilderFactory;

// Hands a peer connection the builder that turns its negotiated descriptions into media streams.
// Every call returns a new builder; the factory keeps no reference to it.
class IMediaStreamBuilderFactory {
public:
    virtual ~IMediaStreamBuilderFactory() = default;

    // The builder of an ordinary connection.
    virtual std::shared_ptr<IMediaStreamBuilder> CreateWebrtcMediaStreamBuilder() const = 0;
    // The builder of a connection whose description makes it a slave of its group's shared master.
    virtual std::shared_ptr<IMediaStreamBuilder> CreateMasterSlaveMediaStreamBuilder(
        const std::shared_ptr<const IRtcPeerConnectionBuilderFactory>& peerConnectionBuilderFactory) const = 0;
};

}  // namespace webrtc
}  // namespace tavrin
