#pragma once

#include "Protocol/Rtp/HandshakeType.h"

namespace tavrin {
namespace protocol {
namespace rtcp {

// The handshakes a path waits for and which of them are done; a done handshake stays done.
class IHandshakeStatus {
public:
    virtual ~IHandshakeStatus() = default;

    // Expects the handshake (again not done when it was expected already).
    virtual void AddExpectedHandshake(rtp::HandshakeType type) = 0;
    // Marks it done; true when every expected handshake is done. False for one not expected.
    virtual bool SignalHandshakeAndCheckIfAllExpectedAreDone(rtp::HandshakeType type) = 0;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
