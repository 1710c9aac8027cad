/*
 * Drives the connectivity checks of pairs that are not yet connections. The candidate manager
 * tells of pairs coming and going, and each pair gets a timer entry of its own here. An expiry
 * reaches the static handler with a weak pointer to this object, so a pending one does not keep
 * the object alive, and with the start time from which the limit is measured. The timer map and
 * the thread asserter belong to the socket's dispatcher thread.
 */
#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/DisposableList.h"
#include "Common/Environment/ITimeProvider.h"
#include "Common/Environment/ITimer.h"
#include "Common/Logging/Logger.h"
#include "Common/Network/ISocketReaderWriter.h"
#include "Common/Network/ITimerFactory.h"
#include "Common/Threading/ThreadAsserter.h"
#include "Protocol/Stun/StunConnectionCandidateManager.h"
#include "Protocol/Stun/StunIceHandshakeHandler.h"

#include <memory>
#include <unordered_map>

namespace tavrin {
namespace protocol {
namespace stun {

// Checks every candidate pair of one socket: at once, then every 500 ms, until a response matched or
// 30 s passed. Each pair has its own timer, whose expiries are handed to the socket's dispatcher.
class StunConnectionCandidatePingManager : public std::enable_shared_from_this<StunConnectionCandidatePingManager> {
public:
    static constexpr std::chrono::microseconds kPingInterval{500000};
    // In microseconds, like the interval: 30000000 / 500000 = 60 intervals, so a pair that is
    // never answered is checked about sixty times.
    static constexpr StunMessageDuration kPingingLimit{30000000};

    static std::shared_ptr<StunConnectionCandidatePingManager> CreateStunConnectionCandidatePingManager(
        const std::shared_ptr<network::ISocketReaderWriter>& socket,
        const std::shared_ptr<StunIceHandshakeHandler>& handshakeHandler,
        const std::shared_ptr<StunConnectionCandidateManager>& candidateManager,
        const std::shared_ptr<network::ITimerFactory>& timerFactory,
        const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<logging::Logger>& logger);

    StunConnectionCandidatePingManager(const std::shared_ptr<network::ISocketReaderWriter>& socket,
                                       const std::shared_ptr<StunIceHandshakeHandler>& handshakeHandler,
                                       const std::shared_ptr<StunConnectionCandidateManager>& candidateManager,
                                       const std::shared_ptr<network::ITimerFactory>& timerFactory,
                                       const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
                                       const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                                       const std::shared_ptr<logging::Logger>& logger);
    ~StunConnectionCandidatePingManager();

    // Separate from the constructor because shared_from_this works only once a shared_ptr owns the
    // object.
    void Initialize();
    // Fits the added listener of the candidate manager, which raises its events with its mutex
    // held: slow work here would hold up other registrations.
    void StunConnectionCandidateAdded(const std::shared_ptr<StunConnectionCandidate>& candidate);
    void StunConnectionCandidateRemoved(const std::shared_ptr<StunConnectionCandidate>& candidate);
    // One expiry of a pair's timer, on the socket's dispatcher.
    static void TimerHandler(const std::weak_ptr<StunConnectionCandidatePingManager>& pinger,
                             const std::shared_ptr<StunConnectionCandidate>& candidate,
                             const environment::ITimeProvider::SteadyClockTimePoint& startTime,
                             const std::shared_ptr<environment::ITimer>& timer);
    void EndPinging(const std::shared_ptr<StunConnectionCandidate>& candidate,
                    const std::shared_ptr<environment::ITimer>& timer);

private:
    // The flag starts false, so an entry whose timer was not started yet can be told from a
    // running one.
    struct PairTimer {
        std::shared_ptr<environment::ITimer> timer;
        bool running = false;
    };

    const std::shared_ptr<network::ISocketReaderWriter> socket_;
    const std::shared_ptr<StunIceHandshakeHandler> stunIceHandshakeHandler_;
    const std::shared_ptr<StunConnectionCandidateManager> stunConnectionCandidateManager_;
    const std::shared_ptr<network::ITimerFactory> timerFactory_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<logging::Logger> logger_;
    tavrin::threading::ThreadAsserter threadAsserter_;
    // Hashed and compared by pointer, so two candidates under the same address pair have separate
    // timers. The key also keeps its candidate alive until the entry is erased.
    std::unordered_map<std::shared_ptr<StunConnectionCandidate>, PairTimer> timersByStunConnectionCandidate_;
    // Declared last and so destroyed first, while the members above still exist.
    disposable::DisposableList disposables_;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
