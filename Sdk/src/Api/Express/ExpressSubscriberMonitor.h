#pragma once

#include "Api/Express/StreamError.h"
#include "Sdk/Common/Disposable.h"
#include "Sdk/Kovra/StreamEndedReason.h"

#include "Common/Disposable/IWrappableInDisposable.h"
#include "Common/Observable/ISubject.h"
#include "Common/System/IPrintable.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <ostream>
#include <vector>

namespace tavrin {
namespace disposable {
class DisposableFactory;
class IDisposable;
}  // namespace disposable
namespace environment {
class ITimer;
}  // namespace environment
namespace kovra {
class MediaStream;
class MediaStreamTrack;
}  // namespace kovra
namespace express {
class ExpressSubscriber;
}  // namespace express
namespace logging {
class Logger;
}  // namespace logging
namespace network {
class ITimerFactory;
}  // namespace network
namespace observable {
class ObservableFactory;
}  // namespace observable
namespace webrtc {
class IStreamSubscription;
}  // namespace webrtc
namespace sdk {
namespace api {
namespace protocol {
class IProtocol;
}  // namespace protocol
namespace express {

// Watches one subscribed stream for silence after the backend protocol reconnects: counts the data bytes
// of every RTP payload on the stream's tracks and, on each online event, waits 5 s for the running total
// to reach 5120 bytes, else raises NoData on streamErrorSubject. Payloads arrive on the tracks' threads,
// online events on the protocol's, the timeout on the timer factory's; only the wait is guarded by a mutex.
class ExpressSubscriberMonitor final : public system::IPrintable,
                                       public disposable::IWrappableInDisposable,
                                       public std::enable_shared_from_this<ExpressSubscriberMonitor> {
public:
    using StreamErrorSubject = observable::ISubject<StreamError, std::exception>;

    static constexpr std::chrono::microseconds kReconnectionDataTimeout = std::chrono::seconds(5);
    static constexpr uint64_t kMinimumBytesAfterReconnection = 5 * 1024;

    static std::shared_ptr<ExpressSubscriberMonitor> CreateExpressSubscriberMonitor(
        std::shared_ptr<tavrin::express::ExpressSubscriber> subscriber,
        std::shared_ptr<tavrin::kovra::MediaStream> mediaStream, std::shared_ptr<const protocol::IProtocol> protocol,
        std::shared_ptr<network::ITimerFactory> timerFactory,
        std::shared_ptr<const disposable::DisposableFactory> disposableFactory,
        std::shared_ptr<const observable::ObservableFactory> observableFactory,
        std::shared_ptr<logging::Logger> logger);

    // Use CreateExpressSubscriberMonitor: the monitor must be owned by a shared pointer before it registers.
    ExpressSubscriberMonitor(std::shared_ptr<tavrin::express::ExpressSubscriber> subscriber,
                             std::shared_ptr<tavrin::kovra::MediaStream> mediaStream,
                             std::shared_ptr<const protocol::IProtocol> protocol,
                             std::shared_ptr<network::ITimerFactory> timerFactory,
                             std::shared_ptr<const disposable::DisposableFactory> disposableFactory,
                             std::shared_ptr<const observable::ObservableFactory> observableFactory,
                             std::shared_ptr<logging::Logger> logger);
    ~ExpressSubscriberMonitor() override;

    void Print(std::ostream* stream) const override;

    // Raised errors; replays the latest one to a late subscriber. Never completes.
    const std::shared_ptr<StreamErrorSubject> streamErrorSubject;

private:
    using ByteSubject = observable::ISubject<uint64_t, std::exception>;
    using Tracks = std::vector<std::shared_ptr<tavrin::kovra::MediaStreamTrack>>;

    void Initialize();
    void SubscribeToTracks(const Tracks& tracks);
    void OnProtocolOnline();
    void OnBytesReceived(uint64_t totalBytes);
    void OnReconnectionTimeout(uint64_t wait);
    void OnStreamEnded(const tavrin::kovra::StreamEndedReason& reason);
    std::shared_ptr<environment::ITimer> TakeReconnectionTimer();

    const std::shared_ptr<tavrin::express::ExpressSubscriber> subscriber_;
    const std::shared_ptr<tavrin::kovra::MediaStream> mediaStream_;
    const std::shared_ptr<const protocol::IProtocol> protocol_;
    const std::shared_ptr<network::ITimerFactory> timerFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<const observable::ObservableFactory> observableFactory_;
    const std::shared_ptr<logging::Logger> logger_;

    std::vector<std::shared_ptr<webrtc::IStreamSubscription>> streamSubscriptions_;
    std::vector<std::shared_ptr<ByteSubject>> byteSubjects_;
    std::unique_ptr<tavrin::common::Disposable> endedSubscription_;
    std::unique_ptr<disposable::IDisposable> onlineRegistration_;
    std::unique_ptr<disposable::IDisposable> rtpHandlerRegistrations_;
    const std::shared_ptr<std::atomic<uint64_t>> totalRtpBytesReceived_;
    // Set while a wait is on: only then has anyone subscribed to the byte subjects, so outside a wait a
    // payload costs one atomic add.
    const std::shared_ptr<std::atomic<bool>> waiting_;

    // The wait after the latest reconnection; its number tells a superseded timer's late timeout apart.
    std::mutex reconnectionTimerMutex_;
    std::shared_ptr<environment::ITimer> reconnectionTimer_;
    uint64_t reconnectionWait_ = 0;
};

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
