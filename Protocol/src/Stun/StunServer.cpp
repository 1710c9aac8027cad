#include "Protocol/Stun/StunServer.h"

#include "Common/System/Checks.h"
#include "Protocol/Stun/IStunHandshakeEndpointUtilities.h"

namespace tavrin {
namespace protocol {
namespace stun {
namespace {

const sdp::IceCredentials& GetDefaultCredentials() {
    static const sdp::IceCredentials credentials = [] {
        sdp::IceCredentials value;
        value.disabled = true;
        return value;
    }();
    return credentials;
}

}  // namespace

StunServer::StunServer(const StunMessageTime& creationTime, const boost::optional<sdp::IceCredentials>& credentials,
                       const network::LocalSocketIdAndRemoteAddress& address,
                       const std::shared_ptr<StunRequestMessageTracker>& requestTracker, uint32_t priority)
    : creationTime_(creationTime),
      credentials_(credentials),
      address_(address),
      requestTracker_(requestTracker),
      priority_(priority) {}

void StunServer::Print(std::ostream* stream) const {
    *stream << "StunServer[";
    IStunHandshakeEndpointUtilities::Print(*this, stream);
    *stream << "]";
}

const sdp::IceCredentials& StunServer::GetCredentials(StunLocalRemoteType type) const {
    if (type == StunLocalRemoteType::kRemote && credentials_) {
        return *credentials_;
    }
    TAVRIN_DEBUG_ASSERT(type == StunLocalRemoteType::kRemote, "Unable to get username for [" << type << "]");
    return GetDefaultCredentials();
}

void StunServer::SetLastOutgoingPingTime(const StunMessageTime& time,
                                         const std::shared_ptr<parsing::StunMessage>& request) {
    lastOutgoingPingTime_ = time;
    requestTracker_->TrackRequestMessage(time, request);
}

void StunServer::SetLastIncomingPongTime(const StunMessageTime& time,
                                         const std::shared_ptr<parsing::StunMessage>& response) {
    std::shared_ptr<TimeAndStunMessage> match;
    if (!requestTracker_->TryMatchResponseMessageToRequest(time, response, &match)) {
        // Only an answer to a request we sent this server tells us our mapped address.
        return;
    }
    lastIncomingPongTime_ = time;
    lastVerifiedPingPong_ = StunMessagePingPongTime(match->time, time);
}

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
