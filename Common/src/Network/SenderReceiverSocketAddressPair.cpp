/*
 * Holds the two endpoints of a conversation and renders them as text, with GetName returning
 * exactly what Print writes. For protocol P, local name A and remote name B the text is "[P] A <->
 * B", although the constructor takes the remote endpoint first.
 */
#include "Common/Network/SenderReceiverSocketAddressPair.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace network {

SenderReceiverSocketAddressPair::SenderReceiverSocketAddressPair(const std::shared_ptr<IEndpoint>& remoteEndpoint,
                                                                 const std::shared_ptr<IEndpoint>& localEndpoint)
    : remoteEndpoint_(remoteEndpoint), localEndpoint_(localEndpoint) {
    // Print shows just the local protocol, which describes both sides because they have to match.
    // Neither endpoint may be null, since both are dereferenced without a check.
    TAVRIN_DEBUG_ASSERT(remoteEndpoint_->GetProtocol() == localEndpoint_->GetProtocol(),
                        "Remote protocol [" << remoteEndpoint_->GetProtocol() << "] and local protocol ["
                                            << localEndpoint_->GetProtocol() << "] should be the same");
}

std::string SenderReceiverSocketAddressPair::GetName() const {
    std::ostringstream stream;
    Print(&stream);
    return stream.str();
}

void SenderReceiverSocketAddressPair::Print(std::ostream* stream) const {
    *stream << "[" << localEndpoint_->GetProtocol() << "] " << localEndpoint_->GetCompactName() << " <-> "
            << remoteEndpoint_->GetCompactName();
}

}  // namespace network
}  // namespace tavrin
