#include "Protocol/Stun/StunConnection.h"

#include "Common/System/Checks.h"
#include "Protocol/Stun/IStunHandshakeEndpointUtilities.h"

#include <algorithm>

namespace tavrin {
namespace protocol {
namespace stun {

StunConnection::StunConnection(const StunMessageTime& creationTime, const std::shared_ptr<StunCandidate>& candidate,
                               const network::SocketId& socketId,
                               const std::shared_ptr<network::SenderReceiverSocketAddressPair>& socketAddressPair,
                               const std::shared_ptr<StunRequestMessageTracker>& requestTracker,
                               const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory)
    : roundTripTimeEvent(eventHandlerFactory->CreateEventHandler<RoundTripTimeEvent>()),
      creationTime_(creationTime),
      candidate_(candidate),
      socketId_(socketId),
      socketAddressPair_(socketAddressPair),
      addressPair_(network::LocalSocketIdAndRemoteAddress::FromPair(*socketAddressPair)),
      requestTracker_(requestTracker) {}

StunConnection::StunConnection(const StunMessageTime& creationTime,
                               const std::shared_ptr<StunConnectionCandidate>& connectionCandidate,
                               const network::SocketId& socketId,
                               const std::shared_ptr<network::SenderReceiverSocketAddressPair>& socketAddressPair,
                               const std::shared_ptr<StunRequestMessageTracker>& requestTracker,
                               const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory)
    : StunConnection(creationTime, connectionCandidate->GetCandidate(), socketId, socketAddressPair, requestTracker,
                     eventHandlerFactory) {
    lastIncomingPingTime_ = connectionCandidate->GetLastIncomingPingTime();
    lastOutgoingPingTime_ = connectionCandidate->GetLastOutgoingPingTime();
    lastIncomingPongTime_ = connectionCandidate->GetLastIncomingPongTime();
    lastVerifiedPingPong_ = connectionCandidate->GetLastVerifiedLocallyInitiatedPingPongTime();
    firstVerifiedPingPong_ = lastVerifiedPingPong_;
}

void StunConnection::SetLastIncomingPingTime(const StunMessageTime& time) {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    ++stateVersion_;
    lastIncomingPingTime_ = time;
}

StunMessageTime StunConnection::GetLastIncomingPingTime() const {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    return lastIncomingPingTime_;
}

void StunConnection::SetLastOutgoingPingTime(const StunMessageTime& time,
                                             const std::shared_ptr<parsing::StunMessage>& request) {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    ++stateVersion_;
    lastOutgoingPingTime_ = time;
    requestTracker_->TrackRequestMessage(time, request);
}

void StunConnection::SetLastIncomingPongTime(const StunMessageTime& time,
                                             const std::shared_ptr<parsing::StunMessage>& response) {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    ++stateVersion_;
    std::shared_ptr<TimeAndStunMessage> match;
    if (!requestTracker_->TryMatchResponseMessageToRequest(time, response, &match)) {
        // Writeable means an answer to a request we sent to this address; anything else proves nothing.
        return;
    }
    lastIncomingPongTime_ = time;
    if (time < match->time) {
        TAVRIN_DEBUG_ASSERT(false, "The time ["
                                       << Printed(match->time)
                                       << "] from the matching stun ping message should be less than the time ["
                                       << Printed(time) << "] of incoming pong stun message");
        return;
    }
    lastVerifiedPingPong_ = StunMessagePingPongTime(match->time, time);
    if (!firstVerifiedPingPong_) {
        firstVerifiedPingPong_ = lastVerifiedPingPong_;
    }
    roundTripTimeEvent->Trigger(shared_from_this(), time - match->time);
}

StunMessageTime StunConnection::GetLastOutgoingPingTime() const {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    return lastOutgoingPingTime_;
}

StunMessageTime StunConnection::GetLastIncomingPongTime() const {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    return lastIncomingPongTime_;
}

boost::optional<StunMessagePingPongTime> StunConnection::GetLastVerifiedLocallyInitiatedPingPongTime() const {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    return lastVerifiedPingPong_;
}

bool StunConnection::TryMatchResponseMessageToRequest(const StunMessageTime& time,
                                                      const std::shared_ptr<parsing::StunMessage>& response,
                                                      std::shared_ptr<TimeAndStunMessage>* request) {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    ++stateVersion_;
    return requestTracker_->TryMatchResponseMessageToRequest(time, response, request);
}

uint32_t StunConnection::GetPriority() const {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    return candidate_->priority;
}

bool StunConnection::HasValidRequestResponse() const {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    return requestTracker_->HasValidRequestResponse();
}

bool StunConnection::IsNew(const StunMessageTime& now) const {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    return !firstVerifiedPingPong_ || now - firstVerifiedPingPong_->pongTime < kNewDuration;
}

bool StunConnection::TryGetWeightedRtt(StunMessageDuration* rtt) const {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    return requestTracker_->TryCalculateWeightedRtt(rtt);
}

StunMessageDuration StunConnection::GetOverdueStunPacketDuration(const StunMessageTime& now) const {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    StunMessageTime due;
    if (!TryGetPongDueTime(&due)) {
        return StunMessageDuration(0);
    }
    const StunMessageDuration overdue = now - due;
    return overdue.count() < 0 ? StunMessageDuration(0) : overdue;
}

bool StunConnection::TryGetPongDueTime(StunMessageTime* due) const {
    StunMessageTime oldest;
    if (!requestTracker_->TryGetOldestUnmatchedPingSinceLastMatchedPing(&oldest)) {
        return false;
    }
    *due = std::max({oldest, lastIncomingPingTime_, lastIncomingPongTime_}) +
           requestTracker_->CalculateOverdueStunPongDurationThreshold();
    return true;
}

StunMessageTime StunConnection::GetStateStableUntil(const StunMessageTime& now) const {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    StunMessageTime until = StunMessageTime::max();
    if (firstVerifiedPingPong_ && now - firstVerifiedPingPong_->pongTime < kNewDuration) {
        until = firstVerifiedPingPong_->pongTime + kNewDuration;
    }
    StunMessageTime due;
    if (TryGetPongDueTime(&due)) {
        // Overdue from one tick past due on.
        if (now > due) {
            return now;
        }
        until = std::min(until, due + StunMessageDuration(1));
    }
    return until;
}

double StunConnection::GetReliability() const {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    return requestTracker_->GetReliability();
}

void StunConnection::SetSelected(bool selected, const StunMessageTime& now) {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    ++stateVersion_;
    if (selected) {
        selectedSince_ = now;
    } else {
        selectedSince_.reset();
    }
}

bool StunConnection::IsSelected(StunMessageTime* since) const {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    if (!selectedSince_) {
        return false;
    }
    if (since != nullptr) {
        *since = *selectedSince_;
    }
    return true;
}

bool StunConnection::IsReadable() const {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    return !IsNever(lastIncomingPingTime_);
}

bool StunConnection::IsWriteable() const {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    return !IsNever(lastIncomingPongTime_);
}

void StunConnection::Print(std::ostream* stream) const {
    *stream << "StunConnection[SocketId=" << network::GetCompactName(socketId_)
            << ", AddressPair=" << *socketAddressPair_ << ", ";
    IStunHandshakeEndpointUtilities::Print(*this, stream);
    *stream << "]";
}

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
