#pragma once

#include "Common/Container/ThreadsafeList.h"
#include "Common/Network/SenderReceiverSocketAddressPair.h"
#include "Common/System/IPrintable.h"
#include "Protocol/Stun/StunConnectionCandidate.h"

#include <functional>
#include <memory>
#include <string>

namespace tavrin {
namespace protocol {
namespace stun {

// The candidate pairs registered under one address pair, newest first; never empty.
class StunConnectionCandidateCollection : public system::IPrintable {
public:
    StunConnectionCandidateCollection();

    void PushFront(const std::shared_ptr<StunConnectionCandidate>& candidate);
    size_t GetSize() const;
    // The most recently registered candidate.
    std::shared_ptr<StunConnectionCandidate> GetStunConnectionCandidate() const;
    void Visit(const std::function<void(const std::shared_ptr<StunConnectionCandidate>&)>& visitor) const;
    // The user names of the newest pinged candidate of the pair. Candidates of one pair with different
    // local user names (an ICE restart under way) are reported; the newest one's names are kept.
    bool TryGetUserNamesForStunMessage(const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair,
                                       std::string* localUserName, std::string* remoteUserName) const;

    void Print(std::ostream* stream) const override;

private:
    const std::shared_ptr<container::ThreadsafeList<std::shared_ptr<StunConnectionCandidate>>> candidates_;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
