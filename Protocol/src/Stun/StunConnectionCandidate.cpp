#include "Protocol/Stun/StunConnectionCandidate.h"

#include "Protocol/Stun/IStunHandshakeEndpointUtilities.h"

namespace tavrin {
namespace protocol {
namespace stun {

StunConnectionCandidate::StunConnectionCandidate(const StunMessageTime& creationTime,
                                                 const std::shared_ptr<StunCandidate>& candidate,
                                                 const network::LocalSocketIdAndRemoteAddress& addressPair,
                                                 const std::shared_ptr<StunRequestMessageTracker>& requestTracker)
    : creationTime_(creationTime), candidate_(candidate), addressPair_(addressPair), requestTracker_(requestTracker) {}

void StunConnectionCandidate::SetLastOutgoingPingTime(const StunMessageTime& time,
                                                      const std::shared_ptr<parsing::StunMessage>& request) {
    lastOutgoingPingTime_ = time;
    requestTracker_->TrackRequestMessage(time, request);
}

void StunConnectionCandidate::SetLastIncomingPongTime(const StunMessageTime& time,
                                                      const std::shared_ptr<parsing::StunMessage>& response) {
    std::shared_ptr<TimeAndStunMessage> match;
    if (!requestTracker_->TryMatchResponseMessageToRequest(time, response, &match)) {
        // Not an answer to anything sent to this address: it proves nothing about the path.
        return;
    }
    lastIncomingPongTime_ = time;
    lastVerifiedPingPong_ = StunMessagePingPongTime(match->time, time);
}

bool StunConnectionCandidate::TryMatchResponseMessageToRequest(const StunMessageTime& time,
                                                               const std::shared_ptr<parsing::StunMessage>& response,
                                                               std::shared_ptr<TimeAndStunMessage>* request) {
    return requestTracker_->TryMatchResponseMessageToRequest(time, response, request);
}

void StunConnectionCandidate::Print(std::ostream* stream) const {
    *stream << "StunConnectionCandidate[";
    IStunHandshakeEndpointUtilities::Print(*this, stream);
    *stream << ", Origin=" << candidate_->origin << "]";
}

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
