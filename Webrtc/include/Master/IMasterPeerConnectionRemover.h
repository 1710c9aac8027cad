#pragma once

#include "Common/Threading/IFuture.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace webrtc {
namespace master {

// What a peer connection needs of the master/slave registry when it ends.
class IMasterPeerConnectionRemover {
public:
    virtual ~IMasterPeerConnectionRemover() = default;

    // Removes the connection (a master together with its slaves, which are cleaned up); the future
    // completes when that removal is done.
    virtual std::shared_ptr<threading::IFuture<void>> RemovePeerConnection(std::uint64_t peerConnectionId) = 0;
};

}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
