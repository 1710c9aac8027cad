#pragma once

#include "Common/System/IPrintable.h"
#include "Webrtc/IRtcPeerConnection.h"
#include "Webrtc/Master/SlavePeerConnectionConfiguration.h"

#include <memory>
#include <typeinfo>

namespace tavrin {
namespace webrtc {
namespace master {

// Chooses which slaves of a group get a packet of one type. Confined to one thread.
class IMasterToSlavePeerConnectionPacketRoutingStrategy : public system::IPrintable {
public:
    ~IMasterToSlavePeerConnectionPacketRoutingStrategy() override = default;
    virtual bool TryAddSlavePeerConnection(const std::shared_ptr<IRtcPeerConnection>& peerConnection,
                                           const SlavePeerConnectionConfiguration& configuration) = 0;
    virtual const std::type_info& GetTypeId() const = 0;
};

}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
