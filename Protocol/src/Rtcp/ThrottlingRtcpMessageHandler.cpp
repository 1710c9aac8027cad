/*
 * Limits how often picked compound messages get through, measured on the steady clock.
 * HandleRtcpMessage sorts a message into passed whole, held back or reduced, and Pass runs the
 * follower chain for whatever goes on. The only state that changes is the time of the last picked
 * message let through, which is kept without a lock.
 */
#include "Rtcp/ThrottlingRtcpMessageHandler.h"

#include "Protocol/Rtcp/Parsing/RtcpPictureLossIndicationPacket.h"

namespace tavrin {
namespace protocol {
namespace rtcp {

// packetPredicate_ stays empty in this form; hasFollowers_ being false makes HandleRtcpMessage
// return before it would call it.
ThrottlingRtcpMessageHandler::ThrottlingRtcpMessageHandler(
    Predicate predicate, std::chrono::microseconds minimumInterval,
    std::shared_ptr<const environment::ITimeProvider> timeProvider)
    : predicate_(std::move(predicate)),
      minimumInterval_(minimumInterval),
      timeProvider_(std::move(timeProvider)),
      hasFollowers_(false) {}

ThrottlingRtcpMessageHandler::ThrottlingRtcpMessageHandler(
    Predicate predicate, PacketPredicate packetPredicate, std::chrono::microseconds minimumInterval,
    std::shared_ptr<const environment::ITimeProvider> timeProvider, Handlers followers)
    : predicate_(std::move(predicate)),
      packetPredicate_(std::move(packetPredicate)),
      minimumInterval_(minimumInterval),
      timeProvider_(std::move(timeProvider)),
      followers_(std::move(followers)),
      hasFollowers_(true) {}

bool ThrottlingRtcpMessageHandler::HandleRtcpMessage(const Message& message,
                                                     const std::shared_ptr<pipeline::Payload>& payload) {
    if (!predicate_(message)) {
        return Pass(message, payload);
    }
    const auto now = timeProvider_->GetSteadyClockTimePoint();
    // The first picked message finds no earlier time and passes. With an interval of 500000 us,
    // one passed at 0 holds back another at 300000, while one at exactly 500000 passes. Held-back
    // messages don't move the time, so a steady stream can't block itself forever.
    if (!lastPassed_ || now - *lastPassed_ >= minimumInterval_) {
        // Set before the followers run, so a message that a follower refuses still uses up the
        // interval.
        lastPassed_ = now;
        return Pass(message, payload);
    }
    if (!hasFollowers_) {
        return false;
    }
    std::vector<std::shared_ptr<parsing::IRtcpPacket>> kept;
    for (const auto& packet : message->GetPackets()) {
        if (!packetPredicate_(packet)) {
            kept.push_back(packet);
        }
    }
    // The new message is constructed from a first packet, so front() needs at least one kept
    // packet.
    if (kept.empty()) {
        return false;
    }
    // A new message is built because the caller shares the original, which keeps all its packets.
    // Kept packets stay in their order.
    auto reduced = std::make_shared<parsing::RtcpDecryptedCompoundMessage>(kept.front(), message->GetSenderSsrc());
    for (size_t index = 1; index < kept.size(); ++index) {
        reduced->AddPacket(kept[index]);
    }
    reduced->SetIndex(message->GetIndex());
    Pass(reduced, payload);
    // The followers have already seen the reduced message; false keeps the full one from counting
    // as passed, whatever they answered.
    return false;
}

bool ThrottlingRtcpMessageHandler::Pass(const Message& message,
                                        const std::shared_ptr<pipeline::Payload>& payload) const {
    // The first refusal ends the chain. An empty list gives true, which the form without followers
    // relies on.
    for (const auto& follower : followers_) {
        if (!follower->HandleRtcpMessage(message, payload)) {
            return false;
        }
    }
    return true;
}

void ThrottlingRtcpMessageHandler::Print(std::ostream* stream) const {
    *stream << "ThrottlingRtcpMessageHandler[MinIntervalBeforeNewMessage=" << minimumInterval_.count() << "us"
            << ", LastSentMessage=";
    if (lastPassed_) {
        *stream << "@" << lastPassed_->time_since_epoch().count() << "us";
    } else {
        *stream << "N/A";
    }
    *stream << "]";
}

bool ThrottlingRtcpMessageHandler::IsPictureLossIndication(const std::shared_ptr<parsing::IRtcpPacket>& packet) {
    // The null test has to come first, and the cheap payload type comparison spares other packets
    // the dynamic_cast.
    return packet != nullptr && packet->GetPayloadType() == parsing::RtcpPayloadType::kPayloadSpecificFeedback &&
           dynamic_cast<const parsing::RtcpPictureLossIndicationPacket*>(packet.get()) != nullptr;
}

bool ThrottlingRtcpMessageHandler::HasPictureLossIndication(const Message& message) {
    for (const auto& packet : message->GetPackets()) {
        if (IsPictureLossIndication(packet)) {
            return true;
        }
    }
    return false;
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
