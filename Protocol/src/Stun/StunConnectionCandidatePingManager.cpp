#include "Protocol/Stun/StunConnectionCandidatePingManager.h"

#include "Common/Logging/LogStatement.h"
#include "Common/System/Checks.h"

#include <chrono>

namespace tavrin {
namespace protocol {
namespace stun {
namespace {

constexpr std::chrono::seconds kStunConnectionCandidatePingManagerLogThrottle{2};

}  // namespace

std::shared_ptr<StunConnectionCandidatePingManager>
StunConnectionCandidatePingManager::CreateStunConnectionCandidatePingManager(
    const std::shared_ptr<network::ISocketReaderWriter>& socket,
    const std::shared_ptr<StunIceHandshakeHandler>& handshakeHandler,
    const std::shared_ptr<StunConnectionCandidateManager>& candidateManager,
    const std::shared_ptr<network::ITimerFactory>& timerFactory,
    const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
    const std::shared_ptr<logging::Logger>& logger) {
    auto pinger = std::make_shared<StunConnectionCandidatePingManager>(
        socket, handshakeHandler, candidateManager, timerFactory, timeProvider, disposableFactory, logger);
    pinger->Initialize();
    return pinger;
}

StunConnectionCandidatePingManager::StunConnectionCandidatePingManager(
    const std::shared_ptr<network::ISocketReaderWriter>& socket,
    const std::shared_ptr<StunIceHandshakeHandler>& handshakeHandler,
    const std::shared_ptr<StunConnectionCandidateManager>& candidateManager,
    const std::shared_ptr<network::ITimerFactory>& timerFactory,
    const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<const disposable::DisposableFactory>&, const std::shared_ptr<logging::Logger>& logger)
    : socket_(socket),
      stunIceHandshakeHandler_(handshakeHandler),
      stunConnectionCandidateManager_(candidateManager),
      timerFactory_(timerFactory),
      timeProvider_(timeProvider),
      logger_(logger) {}

StunConnectionCandidatePingManager::~StunConnectionCandidatePingManager() {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    for (const auto& entry : timersByStunConnectionCandidate_) {
        EndPinging(entry.first, entry.second.timer);
    }
    TAVRIN_LOG(logger_, Info) << "Ending StunConnectionCandidatePingManager for [" << *socket_ << "]";
    disposables_.Dispose();
    timersByStunConnectionCandidate_.clear();
}

void StunConnectionCandidatePingManager::Initialize() {
    const std::weak_ptr<StunConnectionCandidatePingManager> weak = shared_from_this();
    disposables_.AddDisposable(stunConnectionCandidateManager_->RegisterStunConnectionCandidateAddedAndRemovedHandlers(
        StunConnectionCandidateManager::CandidateEvent::CreateEventListener(
            &StunConnectionCandidatePingManager::StunConnectionCandidateAdded, weak),
        StunConnectionCandidateManager::CandidateEvent::CreateEventListener(
            &StunConnectionCandidatePingManager::StunConnectionCandidateRemoved, weak)));
}

void StunConnectionCandidatePingManager::StunConnectionCandidateAdded(
    const std::shared_ptr<StunConnectionCandidate>& candidate) {
    const std::weak_ptr<StunConnectionCandidatePingManager> weak = shared_from_this();
    socket_->Dispatch(
        [weak, candidate]() {
            const auto self = weak.lock();
            if (self == nullptr) {
                return;
            }
            TAVRIN_ASSERT_SAME_THREAD(self->threadAsserter_);
            if (self->timersByStunConnectionCandidate_.count(candidate) != 0) {
                return;
            }
            TAVRIN_LOG_THROTTLED_SITE(self->logger_, Debug, kStunConnectionCandidatePingManagerLogThrottle)
                << "Begin pinging candidate [" << *candidate << "] with socket [" << *self->socket_ << "]";
            auto timer = self->timerFactory_->CreateTimer(
                std::chrono::microseconds(0), kPingInterval,
                "StunConnectionCandidatePingManager::StunConnectionCandidateAdded::timer");
            const auto startTime = self->timeProvider_->GetSteadyClockTimePoint();
            const std::weak_ptr<network::ISocketReaderWriter> weakSocket = self->socket_;
            timer->RegisterTimeoutHandler(
                [weak, weakSocket, candidate, startTime](const std::shared_ptr<environment::ITimer>& expired) {
                    // Only the hand-over happens on the timer's thread.
                    const auto socket = weakSocket.lock();
                    if (socket == nullptr) {
                        return;
                    }
                    socket->Dispatch(
                        [weak, candidate, startTime, expired]() { TimerHandler(weak, candidate, startTime, expired); },
                        "static void tavrin::protocol::stun::StunConnectionCandidatePingManager::TimerHandler");
                });
            self->timersByStunConnectionCandidate_[candidate] = PairTimer{timer, true};
            timer->Start();
        },
        "void tavrin::protocol::stun::StunConnectionCandidatePingManager::StunConnectionCandidateAdded(const "
        "std::shared_ptr<StunConnectionCandidate> &)");
}

void StunConnectionCandidatePingManager::TimerHandler(const std::weak_ptr<StunConnectionCandidatePingManager>& pinger,
                                                      const std::shared_ptr<StunConnectionCandidate>& candidate,
                                                      const environment::ITimeProvider::SteadyClockTimePoint& startTime,
                                                      const std::shared_ptr<environment::ITimer>& timer) {
    const auto self = pinger.lock();
    if (self == nullptr) {
        return;
    }
    const auto entry = self->timersByStunConnectionCandidate_.find(candidate);
    if (entry == self->timersByStunConnectionCandidate_.end() || !entry->second.running) {
        return;
    }
    const auto now = self->timeProvider_->GetSteadyClockTimePoint();
    if (candidate->HasValidRequestResponse() || now - startTime > kPingingLimit) {
        self->EndPinging(candidate, timer);
        return;
    }
    self->stunIceHandshakeHandler_->SendBindingRequest(candidate, self->socket_);
}

void StunConnectionCandidatePingManager::EndPinging(const std::shared_ptr<StunConnectionCandidate>& candidate,
                                                    const std::shared_ptr<environment::ITimer>& timer) {
    const auto entry = timersByStunConnectionCandidate_.find(candidate);
    if (entry == timersByStunConnectionCandidate_.end() || !entry->second.running) {
        return;
    }
    TAVRIN_LOG_THROTTLED_SITE(logger_, Debug, kStunConnectionCandidatePingManagerLogThrottle)
        << "End pinging candidate [" << *candidate << "] with socket [" << *socket_ << "]";
    entry->second.running = false;
    timer->Stop();
}

void StunConnectionCandidatePingManager::StunConnectionCandidateRemoved(
    const std::shared_ptr<StunConnectionCandidate>& candidate) {
    const std::weak_ptr<StunConnectionCandidatePingManager> weak = shared_from_this();
    socket_->Dispatch(
        [weak, candidate]() {
            const auto self = weak.lock();
            if (self == nullptr) {
                return;
            }
            TAVRIN_ASSERT_SAME_THREAD(self->threadAsserter_);
            const auto entry = self->timersByStunConnectionCandidate_.find(candidate);
            if (entry == self->timersByStunConnectionCandidate_.end()) {
                return;
            }
            self->EndPinging(candidate, entry->second.timer);
            self->timersByStunConnectionCandidate_.erase(entry);
        },
        "void tavrin::protocol::stun::StunConnectionCandidatePingManager::StunConnectionCandidateRemoved(const "
        "std::shared_ptr<StunConnectionCandidate> &)");
}

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
