#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Common/Environment/ITimer.h"
#include "Common/Event/EventHandler.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Network/ISocketReaderWriter.h"
#include "Common/Network/ITimerFactory.h"
#include "Common/Network/SenderReceiverSocketAddressPair.h"
#include "Common/Threading/ThreadAsserter.h"
#include "Protocol/Dtls/IOpenSslDtlsHandler.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

namespace tavrin {
namespace protocol {
namespace dtls {

// Watches the flights one message handler sends to one address pair. Each flight arms a one-shot timer
// with the time the engine still waits before it would retransmit; a response stops it. An expiry
// raises the response-time-out event at most 10 times, on the socket of the flight (the thread the
// handler lives on), never on the timer's own thread, for the flights of either role. It also admits
// received datagrams while fewer than 100 have come and less than 20 s have passed.
class DtlsMessageResponseMonitor : public std::enable_shared_from_this<DtlsMessageResponseMonitor> {
public:
    using ResponseTimeoutEvent = event::EventHandler<const std::shared_ptr<network::ISocketReaderWriter>&,
                                                     const std::shared_ptr<network::SenderReceiverSocketAddressPair>&>;

    static constexpr size_t kMaximumTimeouts = 10;
    static constexpr size_t kMaximumReceivedMessages = 100;
    static constexpr std::chrono::microseconds kMaximumHandshakeDuration{20000000};
    static constexpr const char* kTimerName = "DtlsMessageResponseMonitor";

    static std::shared_ptr<DtlsMessageResponseMonitor> CreateDtlsMessageResponseMonitor(
        const std::shared_ptr<network::ITimerFactory>& timerFactory,
        const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<logging::Logger>& logger, const std::chrono::milliseconds& initialRetransmissionTimeout,
        const std::shared_ptr<network::SenderReceiverSocketAddressPair>& expectedAddressPair,
        const std::shared_ptr<IOpenSslDtlsHandler>& dtlsHandler,
        const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory);

    void DtlsMessageSent(const std::shared_ptr<network::ISocketReaderWriter>& socket,
                         const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair);
    // Counts the message; false once 100 have come or 20 s have passed since the attempt started.
    bool ShouldProcessReceivedMessage(const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair,
                                      size_t* numberOfReceivedMessages, std::chrono::microseconds* timeSpent);
    void DtlsMessageReceived(const std::shared_ptr<network::ISocketReaderWriter>& socket,
                             const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair);
    // Stops a pending expiry; harmless when none is pending. Any thread.
    void Close();

    const std::shared_ptr<ResponseTimeoutEvent> responseTimeoutEvent;

    // Public for the construction through make_shared only.
    struct Token {};
    DtlsMessageResponseMonitor(Token, const std::shared_ptr<network::ITimerFactory>& timerFactory,
                               const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
                               const std::shared_ptr<logging::Logger>& logger,
                               const std::chrono::milliseconds& initialRetransmissionTimeout,
                               const std::shared_ptr<network::SenderReceiverSocketAddressPair>& expectedAddressPair,
                               const std::shared_ptr<IOpenSslDtlsHandler>& dtlsHandler,
                               const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory);

private:
    void Initialize();
    bool IsExpected(const network::SenderReceiverSocketAddressPair& addressPair) const;
    // On the timer's thread: hands the expiry to the flight's socket.
    static void TimerHandler(const std::weak_ptr<DtlsMessageResponseMonitor>& monitor);
    // On the socket's thread.
    void HandleExpiry(uint64_t generation);

    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<network::SenderReceiverSocketAddressPair> expectedAddressPair_;
    const std::shared_ptr<IOpenSslDtlsHandler> dtlsHandler_;
    const std::shared_ptr<environment::ITimer> timer_;
    threading::ThreadAsserter threadAsserter_;

    // Owner thread only.
    environment::ITimeProvider::SteadyClockTimePoint startTime_;
    size_t timeoutCount_ = 0;
    size_t receivedMessageCount_ = 0;

    // Shared with the timer's thread.
    mutable std::mutex flightSocketMutex_;
    std::weak_ptr<network::ISocketReaderWriter> flightSocket_;
    // Which arming an expiry belongs to: an expiry of a stopped or re-armed timer is stale.
    std::atomic<uint64_t> armGeneration_{0};
    std::atomic<bool> armed_{false};
};

}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
