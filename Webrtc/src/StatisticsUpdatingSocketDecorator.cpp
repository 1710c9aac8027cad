#include "StatisticsUpdatingSocketDecorator.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/NullDisposable.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Memory/Buffer2.h"
#include "Common/Statistics/PointBuilder.h"
#include "Common/Statistics/TimeSeriesBuilder.h"
#include "Common/Statistics/TimeSeriesLookupKey.h"
#include "Webrtc/PacketIdentifier.h"

#include <string>
#include <utility>

namespace tavrin {
namespace webrtc {
namespace {

// The order in which the series are made.
constexpr WebrtcStatisticsSeriesNameType kSeriesOrder[] = {
    WebrtcStatisticsSeriesNameType::RtcpBytesReceived, WebrtcStatisticsSeriesNameType::DtlsBytesReceived,
    WebrtcStatisticsSeriesNameType::StunBytesReceived, WebrtcStatisticsSeriesNameType::RtcpBytesSent,
    WebrtcStatisticsSeriesNameType::DtlsBytesSent,     WebrtcStatisticsSeriesNameType::StunBytesSent,
    WebrtcStatisticsSeriesNameType::PayloadBytes,
};

size_t Index(WebrtcStatisticsSeriesNameType type) {
    return static_cast<size_t>(type);
}

}  // namespace

std::shared_ptr<StatisticsUpdatingSocketDecorator>
StatisticsUpdatingSocketDecorator::CreateStatisticsUpdatingSocketDecorator(
    const std::shared_ptr<network::ISocket>& socket,
    const std::shared_ptr<const statistics::PointFactory>& pointFactory,
    const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
    const std::shared_ptr<logging::Logger>& logger) {
    auto decorator = std::make_shared<StatisticsUpdatingSocketDecorator>(socket, pointFactory, timeSeriesBuilderFactory,
                                                                         eventHandlerFactory, logger);
    decorator->Initialize();
    return decorator;
}

StatisticsUpdatingSocketDecorator::StatisticsUpdatingSocketDecorator(
    const std::shared_ptr<network::ISocket>& socket,
    const std::shared_ptr<const statistics::PointFactory>& pointFactory,
    const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& seriesFactory,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
    const std::shared_ptr<logging::Logger>& logger)
    : socket_(socket),
      pointFactory_(pointFactory),
      errorEventHandler_(eventHandlerFactory->CreateEventHandler<ErrorEvent>()),
      closedEventHandler_(eventHandlerFactory->CreateEventHandler<ClosedEvent>()),
      logger_(logger) {
    const auto endpoint = socket_->GetLocalEndpoint();
    const std::string protocol = endpoint->GetProtocol() == network::ProtocolType::kTcp ? "tcp" : "udp";
    for (const WebrtcStatisticsSeriesNameType type : kSeriesOrder) {
        std::shared_ptr<statistics::ITimeSeries> series;
        auto registration =
            seriesFactory->CreateTimeSeriesBuilder()
                .WithMetricType(GetSeriesName(type))
                .WithMonitoredResourceType(GetMonitoredResourceType(type))
                .WithMetricKind(statistics::MetricKind::CUMULATIVE)
                .WithValueType(statistics::ValueType::INT64)
                .WithUnitType(statistics::UnitType::count)
                .WithMonitoredResourceLabel("networkProtocol", protocol)
                .WithMonitoredResourceLabel("localAddress", endpoint->GetIpAddress()->ToString())
                .WithMonitoredResourceLabel("localPort", std::to_string(endpoint->GetPort().GetValue()))
                .WithMinDurationBetweenPointAdds(kMinimumPointInterval)
                .BuildTimeSeriesAndAddToRegistry(statistics::TimeSeriesLookupKey("", GetSeriesName(type)), &series);
        if (registration != nullptr) {
            socket_->AddDisposable(std::move(registration));
        }
        timeSeries_[Index(type)] = series;
    }
}

void StatisticsUpdatingSocketDecorator::Initialize() {
    const std::weak_ptr<StatisticsUpdatingSocketDecorator> weakSelf = shared_from_this();
    socket_->AddDisposable(socket_->RegisterReadEventHandler(
        [weakSelf](const std::shared_ptr<network::ISocketReaderWriter>&, memory::Buffer2&& data,
                   const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair) {
            const auto self = weakSelf.lock();
            if (self == nullptr) {
                return false;
            }
            self->OnSocketRead(std::move(data), pair);
            return true;
        }));
    socket_->AddDisposable(socket_->RegisterClosedEventHandler([weakSelf](const std::shared_ptr<network::ISocket>&) {
        const auto self = weakSelf.lock();
        if (self == nullptr) {
            return false;
        }
        self->closedEventHandler_->Trigger(self);
        return true;
    }));
    socket_->AddDisposable(socket_->RegisterErrorEventHandler(
        [weakSelf](const int& code, const std::string& message, const std::shared_ptr<network::ISocket>&) {
            const auto self = weakSelf.lock();
            if (self == nullptr) {
                return false;
            }
            self->errorEventHandler_->Trigger(code, message, self);
            return true;
        }));
}

uint64_t StatisticsUpdatingSocketDecorator::GetTotal(WebrtcStatisticsSeriesNameType type) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return Index(type) < kTypeCount ? byteTotals_[Index(type)] : 0;
}

void StatisticsUpdatingSocketDecorator::OnSocketRead(
    memory::Buffer2&& data, const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair) {
    ReadListenerType listener;
    uint64_t registration = 0;
    {
        std::lock_guard<std::mutex> lock(readMutex_);
        listener = readListener_;
        registration = readRegistration_;
    }
    // Without a listener the datagram is dropped.
    if (listener && !listener(shared_from_this(), std::move(data), pair)) {
        std::lock_guard<std::mutex> lock(readMutex_);
        if (readRegistration_ == registration) {
            readListener_ = nullptr;
        }
    }
}

void StatisticsUpdatingSocketDecorator::UpdateSentStatistics(const memory::Buffer2& datagram) {
    const uint64_t size = datagram.GetTotalSize();
    std::lock_guard<std::mutex> lock(mutex_);
    switch (PacketIdentifier::GetProtocolType(datagram)) {
        case ProtocolType::Stun:
            UpdateStatistic(WebrtcStatisticsSeriesNameType::StunBytesSent, size);
            break;
        case ProtocolType::Dtls:
            UpdateStatistic(WebrtcStatisticsSeriesNameType::DtlsBytesSent, size);
            break;
        case ProtocolType::Rtcp:
            UpdateStatistic(WebrtcStatisticsSeriesNameType::RtcpBytesSent, size);
            break;
        case ProtocolType::Rtp:
        case ProtocolType::Unknown:
            break;
    }
    UpdateStatistic(WebrtcStatisticsSeriesNameType::PayloadBytes, size);
}

void StatisticsUpdatingSocketDecorator::UpdateStatistic(WebrtcStatisticsSeriesNameType type, uint64_t bytes) {
    uint64_t& total = byteTotals_[Index(type)];
    total += bytes;
    const auto& series = timeSeries_[Index(type)];
    // Totals go on growing between points: the next accepted point carries everything counted.
    if (series != nullptr && series->CanAddPoint()) {
        series->AddPoint(pointFactory_->CreatePointBuilder()
                             .WithMetricKind(statistics::MetricKind::CUMULATIVE)
                             .WithIntegerStatsValue(static_cast<int64_t>(total))
                             .BuildPoint());
    }
}

void StatisticsUpdatingSocketDecorator::Print(std::ostream* stream) const {
    *stream << "StatisticsUpdatingSocketDecorator[";
    socket_->Print(stream);
    *stream << "]";
}

void StatisticsUpdatingSocketDecorator::Dispatch(std::function<void()>&& work, const char* description) {
    socket_->Dispatch(std::move(work), description);
}

void StatisticsUpdatingSocketDecorator::Post(std::function<void()>&& work, const char* description) {
    socket_->Post(std::move(work), description);
}

bool StatisticsUpdatingSocketDecorator::RunningInThisThread() const {
    return socket_->RunningInThisThread();
}

bool StatisticsUpdatingSocketDecorator::IsThreadSafe() const {
    return socket_->IsThreadSafe();
}

const void* StatisticsUpdatingSocketDecorator::GetDispatcherId() const {
    return socket_->GetDispatcherId();
}

const void* StatisticsUpdatingSocketDecorator::GetUnderlyingDispatcherId() const {
    return socket_->GetUnderlyingDispatcherId();
}

std::shared_ptr<network::IEndpoint> StatisticsUpdatingSocketDecorator::GetLocalEndpoint() const {
    return socket_->GetLocalEndpoint();
}

const network::SocketId& StatisticsUpdatingSocketDecorator::GetSocketId() const {
    return socket_->GetSocketId();
}

bool StatisticsUpdatingSocketDecorator::CanSendToAddress(const std::shared_ptr<network::IpAddress>& address) const {
    return socket_->CanSendToAddress(address);
}

void StatisticsUpdatingSocketDecorator::WriteData(
    const std::optional<std::shared_ptr<network::IpAddress>>& sourceAddress,
    const std::shared_ptr<network::IpAddress>& address, network::Port port, memory::Buffer2&& data,
    WriteHandlerType&& handler) {
    UpdateSentStatistics(data);
    socket_->WriteData(sourceAddress, address, port, std::move(data), std::move(handler));
}

void StatisticsUpdatingSocketDecorator::WriteMultipleData(const std::shared_ptr<network::IpAddress>& address,
                                                          network::Port port, std::vector<memory::Buffer2>&& buffers,
                                                          WriteMultipleHandlerType&& handler) {
    for (const auto& buffer : buffers) {
        UpdateSentStatistics(buffer);
    }
    socket_->WriteMultipleData(address, port, std::move(buffers), std::move(handler));
}

void StatisticsUpdatingSocketDecorator::AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) {
    socket_->AddDisposable(std::move(disposable));
}

std::unique_ptr<disposable::IDisposable> StatisticsUpdatingSocketDecorator::RegisterReadEventHandler(
    const ReadListenerType& listener) {
    uint64_t registration = 0;
    {
        std::lock_guard<std::mutex> lock(readMutex_);
        if (readListener_) {
            TAVRIN_LOG(logger_, Warn) << "Unable to register for a method [StatisticsUpdatingSocketDecorator] if a "
                                         "registration is already created with description "
                                         "[StatisticsUpdatingSocketDecorator].";
            return std::make_unique<disposable::NullDisposable>();
        }
        readListener_ = listener;
        registration = ++readRegistration_;
    }
    const std::weak_ptr<StatisticsUpdatingSocketDecorator> weakSelf = shared_from_this();
    return disposable::DisposableFactory().CreateAllDisposable([weakSelf, registration] {
        const auto self = weakSelf.lock();
        if (self == nullptr) {
            return;
        }
        std::lock_guard<std::mutex> lock(self->readMutex_);
        if (self->readRegistration_ == registration) {
            self->readListener_ = nullptr;
        }
    });
}

void StatisticsUpdatingSocketDecorator::Open() {
    socket_->Open();
}

void StatisticsUpdatingSocketDecorator::Close() {
    socket_->Close();
}

bool StatisticsUpdatingSocketDecorator::IsOpen() const {
    return socket_->IsOpen();
}

void StatisticsUpdatingSocketDecorator::StartReading() {
    socket_->StartReading();
}

void StatisticsUpdatingSocketDecorator::StopReading(const StopReadingHandlerType& handler) {
    socket_->StopReading(handler);
}

std::unique_ptr<disposable::IDisposable> StatisticsUpdatingSocketDecorator::RegisterErrorEventHandler(
    const ErrorListenerType& listener) {
    return errorEventHandler_->AddListener(listener, "StatisticsUpdatingSocketDecorator");
}

std::unique_ptr<disposable::IDisposable> StatisticsUpdatingSocketDecorator::RegisterClosedEventHandler(
    const ClosedListenerType& listener) {
    return closedEventHandler_->AddListener(listener, "StatisticsUpdatingSocketDecorator");
}

std::shared_ptr<environment::IoService> StatisticsUpdatingSocketDecorator::GetIoService() const {
    return socket_->GetIoService();
}

}  // namespace webrtc
}  // namespace tavrin
