#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/Network/IEndpoint.h"

#include <functional>
#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {

// The remote ICE candidates of an ICE socket, as far as TURN needs them: the peers to which data
// connections (permissions) are opened. ICE's candidate manager offers it.
class ITurnCandidateSource {
public:
    // The remote endpoint of a candidate; candidates with equal endpoints are one peer.
    using CandidateListener = std::function<void(const std::shared_ptr<network::IEndpoint>& remoteEndpoint)>;

    virtual ~ITurnCandidateSource() = default;

    // Adds both listeners and reports every candidate already known to the added one, before it
    // returns; disposing the result removes both.
    virtual std::unique_ptr<disposable::IDisposable> RegisterCandidateAddedAndRemovedHandlers(
        const CandidateListener& added, const CandidateListener& removed) = 0;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
