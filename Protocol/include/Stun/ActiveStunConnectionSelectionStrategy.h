#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/Logger.h"
#include "Common/System/IPrintable.h"
#include "Common/Threading/ThreadAsserter.h"
#include "Protocol/Sdp/SdpCandidateAttributeComponentIdType.h"
#include "Protocol/Stun/StunConnectionCollection.h"
#include "Protocol/Stun/StunConnectionPriorityCalculator.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace tavrin {
namespace protocol {
namespace stun {

// Picks, for every packet sent, the cheapest connection of the peer connection that was answered within
// 15 s (or, failing that, the first one with STUN switched off), and marks it selected. The choice is
// kept until a connection is added or removed, changes state, or reaches a time at which its cost or
// pong age may change (e.g. stops being new); each packet then costs only that check. Runs on the send
// path's thread (checked); allocates nothing once its ranking table has grown to the collection's size.
class ActiveStunConnectionSelectionStrategy : public system::IPrintable {
public:
    static constexpr StunMessageDuration kPongLimit{14999999};

    ActiveStunConnectionSelectionStrategy(const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
                                          const std::shared_ptr<const StunConnectionPriorityCalculator>& calculator,
                                          const std::shared_ptr<StunConnectionCollection>& collection,
                                          const std::shared_ptr<logging::Logger>& logger);

    // The component id is not consulted: every connection of the collection competes.
    bool TryGetActiveStunConnection(const sdp::SdpCandidateAttributeComponentIdType& componentId,
                                    std::shared_ptr<StunConnection>* connection);

    void Print(std::ostream* stream) const override;

private:
    bool IsChoiceCurrent(const StunConnectionCollection::Index& index, const StunMessageTime& now) const;
    // Ranks, then falls back to a connection with STUN switched off, and records what the choice rests on.
    void Choose(const StunConnectionCollection::Index& index, const StunMessageTime& now);
    // Fills ranking_ and rankedChoice_.
    void Rank(const StunConnectionCollection::Index& index, const StunMessageTime& now);
    static uint64_t SumStateVersions(const StunConnectionCollection::Index& index);

    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<const StunConnectionPriorityCalculator> calculator_;
    const std::shared_ptr<StunConnectionCollection> collection_;
    const std::shared_ptr<logging::Logger> logger_;
    tavrin::threading::ThreadAsserter threadAsserter_;
    std::shared_ptr<StunConnection> lastSelectedStunConnection_;
    // The ranking of the last selection, for its log line; kept to spare an allocation per packet.
    std::vector<std::pair<const StunConnection*, uint64_t>> ranking_;
    // Entries of the collection's index, valid while its generation is choiceGeneration_.
    const std::shared_ptr<StunConnection>* rankedChoice_ = nullptr;
    const std::shared_ptr<StunConnection>* choice_ = nullptr;
    // What the last choice rests on: it holds from choiceTime_ until before choiceStableUntil_.
    bool choiceMade_ = false;
    uint64_t choiceGeneration_ = 0;
    uint64_t choiceStateVersions_ = 0;
    StunMessageTime choiceTime_{};
    StunMessageTime choiceStableUntil_{};
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
