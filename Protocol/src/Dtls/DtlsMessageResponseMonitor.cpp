/*
 * Times the flights of one handler and turns a missing response into an event on the socket's
 * thread. DtlsMessageSent remembers the socket and arms the timer, and DtlsMessageReceived or
 * Close disarms it. An expiry passes from TimerHandler on the timer's thread through the socket's
 * Dispatch to HandleExpiry, which decides whether it still counts. The armed_ flag and
 * armGeneration_ tie the two threads together: each arming or disarming moves the generation, so a
 * late expiry can be recognised.
 */
#include "Dtls/DtlsMessageResponseMonitor.h"

#include "Common/Logging/LogStatement.h"
#include "Common/System/Checks.h"

namespace tavrin {
namespace protocol {
namespace dtls {

std::shared_ptr<DtlsMessageResponseMonitor> DtlsMessageResponseMonitor::CreateDtlsMessageResponseMonitor(
    const std::shared_ptr<network::ITimerFactory>& timerFactory,
    const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<logging::Logger>& logger, const std::chrono::milliseconds& initialRetransmissionTimeout,
    const std::shared_ptr<network::SenderReceiverSocketAddressPair>& expectedAddressPair,
    const std::shared_ptr<IOpenSslDtlsHandler>& dtlsHandler,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory) {
    // Construction takes two steps because shared_from_this works only once a shared_ptr owns the
    // object, which is not yet so inside the constructor.
    auto monitor = std::make_shared<DtlsMessageResponseMonitor>(Token{}, timerFactory, timeProvider, logger,
                                                                initialRetransmissionTimeout, expectedAddressPair,
                                                                dtlsHandler, eventHandlerFactory);
    monitor->Initialize();
    return monitor;
}

DtlsMessageResponseMonitor::DtlsMessageResponseMonitor(
    Token, const std::shared_ptr<network::ITimerFactory>& timerFactory,
    const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<logging::Logger>& logger, const std::chrono::milliseconds& initialRetransmissionTimeout,
    const std::shared_ptr<network::SenderReceiverSocketAddressPair>& expectedAddressPair,
    const std::shared_ptr<IOpenSslDtlsHandler>& dtlsHandler,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory)
    : responseTimeoutEvent(eventHandlerFactory->CreateEventHandler<ResponseTimeoutEvent>()),
      timeProvider_(timeProvider),
      logger_(logger),
      expectedAddressPair_(expectedAddressPair),
      dtlsHandler_(dtlsHandler),
      timer_(timerFactory->CreateTimer(std::chrono::microseconds(initialRetransmissionTimeout), kTimerName)),
      startTime_(timeProvider->GetSteadyClockTimePoint()) {
    // The engine gets the same initial time-out as the timer, since later armings ask the engine
    // how long to wait.
    if (!dtlsHandler_->TrySetInitialRetransmissionTimeout(initialRetransmissionTimeout)) {
        TAVRIN_DEBUG_ASSERT(false, "Failed to SetInitialRetransmissionTimeout");
    }
}

void DtlsMessageResponseMonitor::Initialize() {
    const std::weak_ptr<DtlsMessageResponseMonitor> weakSelf = shared_from_this();
    // The callback holds a weak pointer because the monitor owns the timer; a strong one would
    // form a cycle and keep both alive.
    timer_->RegisterTimeoutHandler([weakSelf](const std::shared_ptr<environment::ITimer>&) { TimerHandler(weakSelf); });
}

bool DtlsMessageResponseMonitor::IsExpected(const network::SenderReceiverSocketAddressPair& addressPair) const {
    // Compares the endpoints by value, so a different pair object with the same endpoints is
    // accepted.
    return *addressPair.GetLocalEndpoint() == *expectedAddressPair_->GetLocalEndpoint() &&
           *addressPair.GetRemoteEndpoint() == *expectedAddressPair_->GetRemoteEndpoint();
}

void DtlsMessageResponseMonitor::DtlsMessageSent(
    const std::shared_ptr<network::ISocketReaderWriter>& socket,
    const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair) {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    if (!IsExpected(*addressPair)) {
        TAVRIN_DEBUG_ASSERT(false, "DtlsMessageSent called with address pair ["
                                       << *addressPair << "] that doesn't match expected address pair ["
                                       << *expectedAddressPair_ << "]");
        return;
    }
    // Until the first message arrives, each flight restarts the clock. With flights at 0 s and 1 s
    // and no answer between them, the handshake limit counts from 1 s.
    if (receivedMessageCount_ == 0) {
        startTime_ = timeProvider_->GetSteadyClockTimePoint();
    }
    {
        // Every flight, the server's included: its peer speaks first, and a lost server flight is
        // recovered only by the server sending it again.
        std::lock_guard<std::mutex> lock(flightSocketMutex_);
        // Done even when the timer is not armed below, so a pending expiry is dispatched on the
        // socket of the latest flight.
        flightSocket_ = socket;
    }
    if (timeoutCount_ > kMaximumTimeouts || armed_.load()) {
        // Exhausted; or an expiry is pending, which keeps its deadline.
        return;
    }
    std::chrono::milliseconds timeout{0};
    // On failure the timer stays unarmed, so this flight raises no time-out event.
    if (!dtlsHandler_->TryGetRetransmissionTimeout(&timeout)) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to get retransmission timeout");
        return;
    }
    // The generation and the flag must be set before Start: the timer's thread may read the
    // generation at once, and an old value would make HandleExpiry discard a genuine expiry.
    ++armGeneration_;
    armed_ = true;
    timer_->SetInitialTimeout(std::chrono::microseconds(timeout));
    timer_->Start();
}

void DtlsMessageResponseMonitor::TimerHandler(const std::weak_ptr<DtlsMessageResponseMonitor>& monitor) {
    const auto self = monitor.lock();
    if (!self) {
        return;
    }
    // Read before the hop to the socket's thread. If generation 1 expires and a response disarms
    // the timer while the task is queued, the counter is 2 when HandleExpiry runs, and the task is
    // dropped.
    const uint64_t generation = self->armGeneration_.load();
    std::shared_ptr<network::ISocketReaderWriter> socket;
    {
        std::lock_guard<std::mutex> lock(self->flightSocketMutex_);
        // Only a weak pointer is kept, so the monitor does not prolong the socket's life; once the
        // socket is gone there is no thread to run the expiry on.
        socket = self->flightSocket_.lock();
    }
    if (!socket) {
        return;
    }
    // The handler, its engine and the monitor's counters live on the socket's thread.
    socket->Dispatch(
        [monitor, generation] {
            // The queued task does not keep the monitor alive either, so an expiry that outlives
            // it does nothing.
            if (const auto alive = monitor.lock()) {
                alive->HandleExpiry(generation);
            }
        },
        "DtlsMessageResponseMonitor::TimerHandler");
}

void DtlsMessageResponseMonitor::HandleExpiry(uint64_t generation) {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "HandleExpiry");
    // The generation is compared first, so a stale expiry leaves armed_ alone and cannot disarm a
    // newer flight. The exchange clears the flag before the event is raised, which lets a flight
    // sent from within the event arm the timer again.
    if (generation != armGeneration_.load() || !armed_.exchange(false)) {
        // Stopped or armed again after this expiry was due.
        return;
    }
    std::shared_ptr<network::ISocketReaderWriter> socket;
    {
        std::lock_guard<std::mutex> lock(flightSocketMutex_);
        socket = flightSocket_.lock();
    }
    if (!socket) {
        return;
    }
    // The count covers the monitor's whole life and is not reset by a response. Expiries 1 to 10
    // raise the event; the 11th only logs, and a count of 11 keeps DtlsMessageSent from arming
    // again.
    ++timeoutCount_;
    if (timeoutCount_ <= kMaximumTimeouts) {
        responseTimeoutEvent->Trigger(socket, expectedAddressPair_);
        return;
    }
    TAVRIN_LOG(logger_, Info) << "Received max number of allowed DTLS Message Timeouts [" << kMaximumTimeouts << "]";
}

bool DtlsMessageResponseMonitor::ShouldProcessReceivedMessage(
    const std::shared_ptr<network::SenderReceiverSocketAddressPair>& /*addressPair*/, size_t* numberOfReceivedMessages,
    std::chrono::microseconds* timeSpent) {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    // Refused messages are counted too, so once the count limit is reached it stays reached.
    ++receivedMessageCount_;
    *numberOfReceivedMessages = receivedMessageCount_;
    *timeSpent = timeProvider_->GetSteadyClockTimePoint() - startTime_;
    // As the count is raised first, the 99th message passes and the 100th is refused. A time of
    // exactly 20 s is refused as well.
    return receivedMessageCount_ < kMaximumReceivedMessages && *timeSpent < kMaximumHandshakeDuration;
}

void DtlsMessageResponseMonitor::DtlsMessageReceived(
    const std::shared_ptr<network::ISocketReaderWriter>& socket,
    const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair) {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    if (!IsExpected(*addressPair)) {
        TAVRIN_DEBUG_ASSERT(false, "DtlsMessageReceived called with address pair ["
                                       << *addressPair << "] that doesn't match expected address pair ["
                                       << *expectedAddressPair_ << "]");
        return;
    }
    TAVRIN_LOG(logger_, Debug) << "[" << *addressPair << "] DTLS Message Received [" << *socket << "]";
    // Stopping the timer cannot take back a task already queued on the socket, so the generation
    // moves as well. If nothing is armed, both stay as they are.
    if (armed_.exchange(false)) {
        ++armGeneration_;
        timer_->Stop();
    }
}

void DtlsMessageResponseMonitor::Close() {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    // Disarms in the same way as a received message, so a second call finds the flag cleared and
    // does nothing.
    if (armed_.exchange(false)) {
        ++armGeneration_;
        timer_->Stop();
    }
}

}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
