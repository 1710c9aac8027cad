#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Protocol/Rtcp/IRtcpDecryptedCompoundMessageHandler.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {

// Lets the compound messages a predicate picks pass at most once per minimum interval; the others
// always pass. Without followers a held-back message stops there. With followers (the handlers
// that act on what passes) the handler calls them itself, and a held-back message reaches them
// without the picked packets, so the reports that travel with a picture loss indication are not
// lost with it.
class ThrottlingRtcpMessageHandler final : public IRtcpDecryptedCompoundMessageHandler {
public:
    using Message = std::shared_ptr<parsing::RtcpDecryptedCompoundMessage>;
    using Predicate = std::function<bool(const Message&)>;
    using PacketPredicate = std::function<bool(const std::shared_ptr<parsing::IRtcpPacket>&)>;
    using Handlers = std::vector<std::shared_ptr<IRtcpDecryptedCompoundMessageHandler>>;

    ThrottlingRtcpMessageHandler(Predicate predicate, std::chrono::microseconds minimumInterval,
                                 std::shared_ptr<const environment::ITimeProvider> timeProvider);
    // The form with followers; packetPredicate picks the packets that a held-back message loses.
    ThrottlingRtcpMessageHandler(Predicate predicate, PacketPredicate packetPredicate,
                                 std::chrono::microseconds minimumInterval,
                                 std::shared_ptr<const environment::ITimeProvider> timeProvider, Handlers followers);

    bool HandleRtcpMessage(const Message& message, const std::shared_ptr<pipeline::Payload>& payload) override;
    void Print(std::ostream* stream) const override;

    // Picks a message holding a picture loss indication.
    static bool HasPictureLossIndication(const Message& message);
    static bool IsPictureLossIndication(const std::shared_ptr<parsing::IRtcpPacket>& packet);

private:
    bool Pass(const Message& message, const std::shared_ptr<pipeline::Payload>& payload) const;

    const Predicate predicate_;
    const PacketPredicate packetPredicate_;
    const std::chrono::microseconds minimumInterval_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const Handlers followers_;
    const bool hasFollowers_;
    std::optional<environment::ITimeProvider::SteadyClockTimePoint> lastPassed_;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
