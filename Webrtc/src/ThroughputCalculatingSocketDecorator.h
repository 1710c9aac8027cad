#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Common/Event/EventHandler.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Math/ThroughputCalculators.h"
#include "Common/Network/ISocket.h"
#include "Webrtc/ProtocolType.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace tavrin {
namespace webrtc {

// Measures, per packet class and separately for writes and reads, the throughput of a socket and logs
// it once a class has gone kMeasuringPeriodMilliseconds without a calculation (one line per
// direction, every class of it, at most one line per 2 seconds across all decorators). Everything
// else is the decorated socket's; reads and events come back with this decorator as the socket.
// Writes may come from any thread: each direction's calculators are locked.
class ThroughputCalculatingSocketDecorator : public network::ISocket,
                                             public std::enable_shared_from_this<ThroughputCalculatingSocketDecorator> {
public:
    static constexpr int64_t kMeasuringPeriodMilliseconds = 10000;

    static std::shared_ptr<ThroughputCalculatingSocketDecorator> CreateThroughputCalculatingSocketDecorator(
        const std::shared_ptr<network::ISocket>& socket,
        const std::shared_ptr<environment::ITimeProvider>& timeProvider, const std::string& name,
        const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
        const std::shared_ptr<logging::Logger>& logger);

    ThroughputCalculatingSocketDecorator(const std::shared_ptr<network::ISocket>& socket,
                                         const std::shared_ptr<environment::ITimeProvider>& timeProvider,
                                         const std::string& name,
                                         const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
                                         const std::shared_ptr<logging::Logger>& logger);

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
    void WriteData(const std::optional<std::shared_ptr<network::IpAddress>>& sourceAddress,
                   const std::shared_ptr<network::IpAddress>& address, network::Port port, memory::Buffer2&& data,
                   WriteHandlerType&& handler) override;
    void AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) override;
    std::unique_ptr<disposable::IDisposable> RegisterReadEventHandler(const ReadListenerType& listener) override;
    void Open() override;
    void Close() override;
    bool IsOpen() const override;
    void StartReading() override;
    void StopReading(const StopReadingHandlerType& handler) override;
    std::unique_ptr<disposable::IDisposable> RegisterErrorEventHandler(const ErrorListenerType& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterClosedEventHandler(const ClosedListenerType& listener) override;
    void WriteMultipleData(const std::shared_ptr<network::IpAddress>& address, network::Port port,
                           std::vector<memory::Buffer2>&& buffers, WriteMultipleHandlerType&& handler) override;
    std::shared_ptr<environment::IoService> GetIoService() const override;

private:
    using ErrorEvent = event::EventHandler<const int&, const std::string&, const std::shared_ptr<network::ISocket>&>;
    using ClosedEvent = event::EventHandler<const std::shared_ptr<network::ISocket>&>;
    struct Direction {
        explicit Direction(const std::shared_ptr<environment::ITimeProvider>& timeProvider)
            : calculators(kMeasuringPeriodMilliseconds, timeProvider) {}
        std::mutex mutex;
        math::ThroughputCalculators<ProtocolType> calculators;
        std::map<ProtocolType, math::ThroughputCalculation> results;
    };

    void Initialize();
    void OnSocketRead(memory::Buffer2&& data, const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair);
    // True with the line to log when one is due.
    bool Measure(Direction& direction, const memory::Buffer2& buffer, std::string* line) const;
    void LogWrites(const std::string& line) const;
    void LogReads(const std::string& line) const;
    std::string FormatLine(const char* direction,
                           const std::map<ProtocolType, math::ThroughputCalculation>& results) const;

    const std::shared_ptr<network::ISocket> socket_;
    const std::string name_;
    const std::shared_ptr<ErrorEvent> errorEvent_;
    const std::shared_ptr<ClosedEvent> closedEvent_;
    const std::shared_ptr<logging::Logger> logger_;
    Direction reads_;
    Direction writes_;

    std::mutex readMutex_;
    ReadListenerType readListener_;
    uint64_t readRegistration_ = 0;
};

}  // namespace webrtc
}  // namespace tavrin
