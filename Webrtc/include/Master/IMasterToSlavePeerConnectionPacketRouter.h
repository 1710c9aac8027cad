#pragma once

#include "Common/System/IPrintable.h"
#include "Webrtc/IRtcPeerConnection.h"
#include "Webrtc/Master/SlavePeerConnectionConfiguration.h"

#include <memory>

namespace tavrin {
namespace webrtc {
namespace master {

// Moves packets between a master/slave group's master connection and its slave connections.
class IMasterToSlavePeerConnectionPacketRouter : public system::IPrintable {
public:
    ~IMasterToSlavePeerConnectionPacketRouter() override = default;
    virtual bool TryAddSlavePeerConnection(const std::shared_ptr<IRtcPeerConnection>& slave,
                                           const SlavePeerConnectionConfiguration& configuration) = 0;
    // Ends every subscription and registration; no handler runs again.
    virtual void Cleanup() = 0;
};

}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
