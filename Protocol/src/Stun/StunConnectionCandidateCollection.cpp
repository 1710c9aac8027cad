#include "Protocol/Stun/StunConnectionCandidateCollection.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"

#include <chrono>

namespace tavrin {
namespace protocol {
namespace stun {
namespace {

constexpr std::chrono::seconds kWarnThrottle{2};

const std::shared_ptr<logging::Logger>& GetLogger() {
    static const auto logger = std::make_shared<logging::Logger>("STUN", boost::none, true);
    return logger;
}

}  // namespace

StunConnectionCandidateCollection::StunConnectionCandidateCollection()
    : candidates_(std::make_shared<container::ThreadsafeList<std::shared_ptr<StunConnectionCandidate>>>()) {}

void StunConnectionCandidateCollection::PushFront(const std::shared_ptr<StunConnectionCandidate>& candidate) {
    candidates_->PushFront(std::shared_ptr<StunConnectionCandidate>(candidate));
}

size_t StunConnectionCandidateCollection::GetSize() const {
    return static_cast<size_t>(candidates_->Size());
}

std::shared_ptr<StunConnectionCandidate> StunConnectionCandidateCollection::GetStunConnectionCandidate() const {
    std::shared_ptr<StunConnectionCandidate> front;
    candidates_->Visit([&front](const std::shared_ptr<StunConnectionCandidate>& candidate) {
        if (front == nullptr) {
            front = candidate;
        }
    });
    return front;
}

void StunConnectionCandidateCollection::Visit(
    const std::function<void(const std::shared_ptr<StunConnectionCandidate>&)>& visitor) const {
    candidates_->Visit(visitor);
}

bool StunConnectionCandidateCollection::TryGetUserNamesForStunMessage(
    const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair, std::string* localUserName,
    std::string* remoteUserName) const {
    bool found = false;
    bool conflicting = false;
    const auto& receiver = pair->GetLocalEndpoint();
    const auto& sender = pair->GetRemoteEndpoint();
    candidates_->Visit([&](const std::shared_ptr<StunConnectionCandidate>& candidate) {
        if (IsNever(candidate->GetLastOutgoingPingTime())) {
            return;
        }
        const auto& key = candidate->GetLocalSocketIdAndRemoteAddress();
        if (receiver->GetProtocol() != key.GetSocketId().GetProtocolType() ||
            receiver->GetPort() != key.GetSocketId().GetPort() || !(*sender == *key.GetRemoteAddress())) {
            return;
        }
        const auto& local = candidate->GetCredentials(StunLocalRemoteType::kLocal).username;
        if (localUserName->empty()) {
            *localUserName = local;
            *remoteUserName = candidate->GetCredentials(StunLocalRemoteType::kRemote).username;
            found = true;
        } else if (*localUserName != local) {
            conflicting = true;
        }
    });
    if (conflicting) {
        // An ICE restart pings the pair under new user names while the old ones are still registered;
        // the newest pinged candidate is the one the answer is for.
        TAVRIN_LOG_THROTTLED_SITE(GetLogger(), Warn, kWarnThrottle)
            << "Currently we expect there to be only one user name per socket pair. At some point this is not going "
               "to be the case and we'll need to update this code to search for the candidate that is expecting this "
               "exact packet to determine which username to use here";
    }
    return found;
}

void StunConnectionCandidateCollection::Print(std::ostream* stream) const {
    *stream << "StunConnectionCandidateCollection[";
    bool first = true;
    candidates_->Visit([&](const std::shared_ptr<StunConnectionCandidate>& candidate) {
        if (!first) {
            *stream << ", ";
        }
        first = false;
        *stream << *candidate;
    });
    *stream << "]";
}

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
