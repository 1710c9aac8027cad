#pragma once

#include "Common/Container/ThreadsafeLookupTable.h"
#include "Common/Disposable/DisposableFactory.h"
#include "Common/Event/EventHandler.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Protocol/Stun/StunConnectionCandidateCollection.h"

#include <functional>
#include <memory>
#include <mutex>

namespace tavrin {
namespace protocol {
namespace stun {

// The candidate pairs of one local socket by address pair. Registrations and listener registrations
// are serialised by a recursive mutex held while the events are raised; lookups take only the table's
// own locks and may run on any thread. The pairs come from remote descriptions, so their number is
// capped: past the caps a registration is refused (reported) and raises nothing.
class StunConnectionCandidateManager : public std::enable_shared_from_this<StunConnectionCandidateManager> {
public:
    using CandidateEvent = event::EventHandler<const std::shared_ptr<StunConnectionCandidate>&>;
    using Visitor = std::function<void(const network::LocalSocketIdAndRemoteAddress&,
                                       const std::shared_ptr<StunConnectionCandidateCollection>&)>;

    static constexpr size_t kMaximumAddressPairs = 256;
    static constexpr size_t kMaximumCandidatesPerAddressPair = 16;

    StunConnectionCandidateManager(const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
                                   const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory);

    // Disposing the result deregisters the candidate (and with it every candidate of its address pair).
    std::unique_ptr<disposable::IDisposable> RegisterStunConnectionCandidate(
        const std::shared_ptr<StunConnectionCandidate>& candidate);
    void DeregisterStunConnectionCandidate(const std::shared_ptr<StunConnectionCandidate>& candidate);
    bool TryGetStunConnectionCandidate(const network::LocalSocketIdAndRemoteAddress& key,
                                       std::shared_ptr<StunConnectionCandidate>* candidate) const;
    // Also replays candidate-added for every candidate registered so far.
    std::unique_ptr<disposable::IDisposable> RegisterStunConnectionCandidateAddedAndRemovedHandlers(
        const CandidateEvent::InternalDelegateType& added, const CandidateEvent::InternalDelegateType& removed);
    void VisitStunConnectionCandidateCollections(const Visitor& visitor) const;

private:
    static constexpr uint32_t kBucketCount = 19;

    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<CandidateEvent> candidateAddedEvent_;
    const std::shared_ptr<CandidateEvent> candidateRemovedEvent_;
    const std::shared_ptr<logging::Logger> logger_;
    std::recursive_mutex mutex_;
    container::ThreadsafeLookupTable<network::LocalSocketIdAndRemoteAddress,
                                     std::shared_ptr<StunConnectionCandidateCollection>>
        table_{kBucketCount};
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
