#pragma once

#include "Common/Threading/ThreadAsserter.h"
#include "Protocol/Rtcp/IHandshakeStatus.h"
#include "Protocol/Rtp/HandshakeType.h"

#include <unordered_map>

namespace tavrin {
namespace protocol {
namespace rtp {

// The handshakes one component expects before its media flows, each marked done when its event
// arrives. Confined to the peer connection's network thread (checked, log only).
class HandshakeStatus final : public rtcp::IHandshakeStatus {
public:
    // Expects the type; a type already expected becomes outstanding again.
    void AddExpectedHandshake(HandshakeType type) override;
    // Marks the type done; true exactly when every expected type is done. A type never expected
    // changes nothing, is reported and answers false.
    bool SignalHandshakeAndCheckIfAllExpectedAreDone(HandshakeType type) override;

private:
    threading::ThreadAsserter threadAsserter_;
    // Expected type -> done.
    std::unordered_map<HandshakeType, bool> expectedHandshakes_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
