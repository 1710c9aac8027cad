#include "Protocol/Stun/StunConnectionCandidateManager.h"

#include "Common/Disposable/DisposableList.h"
#include "Common/Disposable/NullDisposable.h"
#include "Common/Logging/LogStatement.h"

#include <chrono>

namespace tavrin {
namespace protocol {
namespace stun {
namespace {

constexpr std::chrono::seconds kStunConnectionCandidateManagerWarnThrottle{2};

}  // namespace

StunConnectionCandidateManager::StunConnectionCandidateManager(
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory)
    : disposableFactory_(disposableFactory),
      candidateAddedEvent_(eventHandlerFactory->CreateEventHandler<CandidateEvent>()),
      candidateRemovedEvent_(eventHandlerFactory->CreateEventHandler<CandidateEvent>()),
      logger_(std::make_shared<logging::Logger>("STUN", boost::none, true)) {}

std::unique_ptr<disposable::IDisposable> StunConnectionCandidateManager::RegisterStunConnectionCandidate(
    const std::shared_ptr<StunConnectionCandidate>& candidate) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const auto& key = candidate->GetLocalSocketIdAndRemoteAddress();
    std::shared_ptr<StunConnectionCandidateCollection> collection;
    if (table_.TryValueFor(key, &collection)) {
        if (collection->GetSize() >= kMaximumCandidatesPerAddressPair) {
            TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, kStunConnectionCandidateManagerWarnThrottle)
                << "Refusing candidate [" << *candidate << "]: address pair already has ["
                << kMaximumCandidatesPerAddressPair << "] candidates";
            return std::make_unique<disposable::NullDisposable>();
        }
        collection->PushFront(candidate);
    } else {
        if (table_.Size() >= kMaximumAddressPairs) {
            TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, kStunConnectionCandidateManagerWarnThrottle)
                << "Refusing candidate [" << *candidate << "]: socket already checks [" << kMaximumAddressPairs
                << "] address pairs";
            return std::make_unique<disposable::NullDisposable>();
        }
        collection = std::make_shared<StunConnectionCandidateCollection>();
        collection->PushFront(candidate);
        table_.Insert(key, collection);
    }
    candidateAddedEvent_->Trigger(candidate);
    auto self = shared_from_this();
    return disposableFactory_->CreateAllDisposable(
        [self, candidate]() { self->DeregisterStunConnectionCandidate(candidate); });
}

void StunConnectionCandidateManager::DeregisterStunConnectionCandidate(
    const std::shared_ptr<StunConnectionCandidate>& candidate) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    table_.RemoveMapping(candidate->GetLocalSocketIdAndRemoteAddress());
    candidateRemovedEvent_->Trigger(candidate);
}

bool StunConnectionCandidateManager::TryGetStunConnectionCandidate(
    const network::LocalSocketIdAndRemoteAddress& key, std::shared_ptr<StunConnectionCandidate>* candidate) const {
    std::shared_ptr<StunConnectionCandidateCollection> collection;
    if (!table_.TryValueFor(key, &collection) || collection == nullptr) {
        return false;
    }
    *candidate = collection->GetStunConnectionCandidate();
    return *candidate != nullptr;
}

std::unique_ptr<disposable::IDisposable>
StunConnectionCandidateManager::RegisterStunConnectionCandidateAddedAndRemovedHandlers(
    const CandidateEvent::InternalDelegateType& added, const CandidateEvent::InternalDelegateType& removed) {
    auto registrations = std::make_unique<disposable::DisposableList>();
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    registrations->AddDisposable(candidateAddedEvent_->AddListener(added, ""));
    registrations->AddDisposable(candidateRemovedEvent_->AddListener(removed, ""));
    table_.Visit([this](const network::LocalSocketIdAndRemoteAddress&,
                        const std::shared_ptr<StunConnectionCandidateCollection>& collection) {
        collection->Visit([this](const std::shared_ptr<StunConnectionCandidate>& candidate) {
            candidateAddedEvent_->Trigger(candidate);
        });
    });
    return registrations;
}

void StunConnectionCandidateManager::VisitStunConnectionCandidateCollections(const Visitor& visitor) const {
    table_.Visit(visitor);
}

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
