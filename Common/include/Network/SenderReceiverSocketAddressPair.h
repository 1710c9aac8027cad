#pragma once

#include "Common/Network/IEndpoint.h"
#include "Common/System/IPrintable.h"

#include <memory>
#include <string>

namespace tavrin {
namespace network {

// Both ends of one network path: the remote end (sender of received data) and the local socket's end.
class SenderReceiverSocketAddressPair : public system::IPrintable {
public:
    // Endpoints of different protocols are reported (log-only) and kept as given.
    SenderReceiverSocketAddressPair(const std::shared_ptr<IEndpoint>& remoteEndpoint,
                                    const std::shared_ptr<IEndpoint>& localEndpoint);

    const std::shared_ptr<IEndpoint>& GetRemoteEndpoint() const { return remoteEndpoint_; }
    const std::shared_ptr<IEndpoint>& GetLocalEndpoint() const { return localEndpoint_; }

    // "[udp] 192.0.2.10:5000 <-> 198.51.100.7:3478": local end first.
    std::string GetName() const;

    void Print(std::ostream* stream) const override;

private:
    const std::shared_ptr<IEndpoint> remoteEndpoint_;
    const std::shared_ptr<IEndpoint> localEndpoint_;
};

}  // namespace network
}  // namespace tavrin
