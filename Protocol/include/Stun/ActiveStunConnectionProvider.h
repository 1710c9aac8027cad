#pragma once

#include "Common/Logging/Logger.h"
#include "Common/System/IPrintable.h"
#include "Protocol/Sdp/SdpCandidateAttributeComponentIdType.h"
#include "Protocol/Stun/ActiveStunConnectionSelectionStrategy.h"

#include <memory>

#include <boost/optional.hpp>

namespace tavrin {
namespace protocol {
namespace stun {

// What one send path (RTP or RTCP) holds: asks the strategy for every packet and remembers the last
// connection it was given. Used on the send path's thread.
class ActiveStunConnectionProvider : public system::IPrintable {
public:
    ActiveStunConnectionProvider(sdp::SdpCandidateAttributeComponentIdType componentId,
                                 const std::shared_ptr<ActiveStunConnectionSelectionStrategy>& strategy,
                                 const std::shared_ptr<logging::Logger>& logger)
        : componentId_(componentId), strategy_(strategy), logger_(logger->Clone()) {}

    // connection may be null.
    bool TrySetActiveStunConnection(std::shared_ptr<StunConnection>* connection);
    const boost::optional<std::shared_ptr<StunConnection>>& GetLastActiveStunConnection() const {
        return lastActiveStunConnection_;
    }

    void Print(std::ostream* stream) const override;

private:
    const sdp::SdpCandidateAttributeComponentIdType componentId_;
    const std::shared_ptr<ActiveStunConnectionSelectionStrategy> strategy_;
    const std::shared_ptr<logging::Logger> logger_;
    boost::optional<std::shared_ptr<StunConnection>> lastActiveStunConnection_;
    std::shared_ptr<StunConnection> chosen_;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
