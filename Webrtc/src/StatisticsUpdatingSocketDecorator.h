/*
 * Stands in for another socket behind the same network::ISocket interface and keeps a running byte
 * total and a time series per statistics type for what is sent. An outgoing datagram is the input
 * of UpdateSentStatistics, and the totals change in UpdateStatistic under mutex_; a received one
 * arrives in OnSocketRead on its way to the single read listener, which has a mutex of its own.
 * The object has to be owned by a shared_ptr, since it refers to itself through shared_from_this.
 */
#pragma once

#include "Common/Event/EventHandler.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Network/ISocket.h"
#include "Common/Statistics/ITimeSeries.h"
#include "Common/Statistics/PointFactory.h"
#include "Common/Statistics/TimeSeriesBuilderFactory.h"
#include "Webrtc/WebrtcStatisticsSeriesNameType.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>

namespace tavrin {
namespace webrtc {

// Counts the bytes written through a peer connection's socket, per class (STUN, DTLS, RTCP, and all
// datagrams together), into cumulative series that describe the socket by protocol, address and port
// (at most one point per 500 ms each). Everything else is the decorated socket's; reads and events
// come back with this decorator as the socket. Writes may come from any thread: the totals are locked.
class StatisticsUpdatingSocketDecorator : public network::ISocket,
                                          public std::enable_shared_from_this<StatisticsUpdatingSocketDecorator> {
public:
    // Two points a second at most for one series. As the series are cumulative, bytes counted
    // between two points are not lost: the next point carries them.
    static constexpr std::chrono::microseconds kMinimumPointInterval{500000};

    // The way to obtain an instance: the result is already owned by a shared_ptr, which
    // shared_from_this depends on.
    static std::shared_ptr<StatisticsUpdatingSocketDecorator> CreateStatisticsUpdatingSocketDecorator(
        const std::shared_ptr<network::ISocket>& socket,
        const std::shared_ptr<const statistics::PointFactory>& pointFactory,
        const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory,
        const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
        const std::shared_ptr<logging::Logger>& logger);

    // No shared_ptr owns the object while this runs, so shared_from_this cannot be used here; work
    // that needs it belongs in Initialize.
    StatisticsUpdatingSocketDecorator(const std::shared_ptr<network::ISocket>& socket,
                                      const std::shared_ptr<const statistics::PointFactory>& pointFactory,
                                      const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& seriesFactory,
                                      const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
                                      const std::shared_ptr<logging::Logger>& logger);

    uint64_t GetTotal(WebrtcStatisticsSeriesNameType type) const;

    void Print(std::ostream* stream) const override;
    void Dispatch(std::function<void()>&& work, const char* description) override;
    void Post(std::function<void()>&& work, const char* description) override;
    bool RunningInThisThread() const override;
    bool IsThreadSafe() const override;
    const void* GetDispatcherId() const override;
    const void* GetUnderlyingDispatcherId() const override;
    std::shared_ptr<network::IEndpoint> GetLocalEndpoint() const override;
    const network::SocketId& GetSocketId() const override;
    bool CanSendToAddress(const std::shared_ptr<network::IpAddress>& address) const override;
    // The buffer is handed over as an rvalue, so the datagram has to be counted before it is moved
    // on to the decorated socket.
    void WriteData(const std::optional<std::shared_ptr<network::IpAddress>>& sourceAddress,
                   const std::shared_ptr<network::IpAddress>& address, network::Port port, memory::Buffer2&& data,
                   WriteHandlerType&& handler) override;
    void AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) override;
    // One listener at a time; a second registration is refused with a disposable that does nothing.
    std::unique_ptr<disposable::IDisposable> RegisterReadEventHandler(const ReadListenerType& listener) override;
    void Open() override;
    void Close() override;
    bool IsOpen() const override;
    void StartReading() override;
    void StopReading(const StopReadingHandlerType& handler) override;
    std::unique_ptr<disposable::IDisposable> RegisterErrorEventHandler(const ErrorListenerType& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterClosedEventHandler(const ClosedListenerType& listener) override;
    // UpdateSentStatistics takes one datagram, so the buffers have to be counted one by one, again
    // before they are moved on.
    void WriteMultipleData(const std::shared_ptr<network::IpAddress>& address, network::Port port,
                           std::vector<memory::Buffer2>&& buffers, WriteMultipleHandlerType&& handler) override;
    std::shared_ptr<environment::IoService> GetIoService() const override;

private:
    // Sizes both timeSeries_ and byteTotals_, so the two arrays cannot differ in length.
    static constexpr size_t kTypeCount = 7;
    using ErrorEvent = event::EventHandler<const int&, const std::string&, const std::shared_ptr<network::ISocket>&>;
    using ClosedEvent = event::EventHandler<const std::shared_ptr<network::ISocket>&>;

    void Initialize();
    void OnSocketRead(memory::Buffer2&& data, const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair);
    // UpdateStatistic expects mutex_ to be held and std::mutex is not recursive, so the lock
    // belongs at this level and not further down.
    void UpdateSentStatistics(const memory::Buffer2& datagram);
    // Under mutex_.
    void UpdateStatistic(WebrtcStatisticsSeriesNameType type, uint64_t bytes);

    // Shared ownership keeps the decorated socket alive for as long as the decorator exists.
    const std::shared_ptr<network::ISocket> socket_;
    const std::shared_ptr<const statistics::PointFactory> pointFactory_;
    // The decorator has its own handlers because error and closed events carry the socket as an
    // argument, and listeners are to receive the decorator there.
    const std::shared_ptr<ErrorEvent> errorEventHandler_;
    const std::shared_ptr<ClosedEvent> closedEventHandler_;
    const std::shared_ptr<logging::Logger> logger_;
    // Not const like the pointers above, so the entries can be filled after construction; until
    // then each one is null.
    std::array<std::shared_ptr<statistics::ITimeSeries>, kTypeCount> timeSeries_;

    // Mutable so that the const GetTotal can lock it too.
    mutable std::mutex mutex_;
    // The braces start all totals at zero; a plain std::array of integers would start with
    // indeterminate values.
    std::array<uint64_t, kTypeCount> byteTotals_{};

    // Separate from mutex_, so that handling the read listener does not contend with the counting
    // of writes.
    std::mutex readMutex_;
    ReadListenerType readListener_;
    uint64_t readRegistration_ = 0;
};

}  // namespace webrtc
}  // namespace tavrin
