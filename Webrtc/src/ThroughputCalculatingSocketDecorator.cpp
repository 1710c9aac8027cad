#include "ThroughputCalculatingSocketDecorator.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/NullDisposable.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Memory/Buffer2.h"
#include "Webrtc/PacketIdentifier.h"

#include <chrono>
#include <sstream>
#include <utility>

namespace tavrin {
namespace webrtc {

using namespace std::chrono_literals;

std::shared_ptr<ThroughputCalculatingSocketDecorator>
ThroughputCalculatingSocketDecorator::CreateThroughputCalculatingSocketDecorator(
    const std::shared_ptr<network::ISocket>& socket, const std::shared_ptr<environment::ITimeProvider>& timeProvider,
    const std::string& name, const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
    const std::shared_ptr<logging::Logger>& logger) {
    auto decorator =
        std::make_shared<ThroughputCalculatingSocketDecorator>(socket, timeProvider, name, eventHandlerFactory, logger);
    decorator->Initialize();
    return decorator;
}

ThroughputCalculatingSocketDecorator::ThroughputCalculatingSocketDecorator(
    const std::shared_ptr<network::ISocket>& socket, const std::shared_ptr<environment::ITimeProvider>& timeProvider,
    const std::string& name, const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
    const std::shared_ptr<logging::Logger>& logger)
    : socket_(socket),
      name_(name),
      errorEvent_(eventHandlerFactory->CreateEventHandler<ErrorEvent>()),
      closedEvent_(eventHandlerFactory->CreateEventHandler<ClosedEvent>()),
      logger_(logger),
      reads_(timeProvider),
      writes_(timeProvider) {}

void ThroughputCalculatingSocketDecorator::Initialize() {
    const std::weak_ptr<ThroughputCalculatingSocketDecorator> weakSelf = shared_from_this();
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
        self->closedEvent_->Trigger(self);
        return true;
    }));
    socket_->AddDisposable(socket_->RegisterErrorEventHandler(
        [weakSelf](const int& code, const std::string& message, const std::shared_ptr<network::ISocket>&) {
            const auto self = weakSelf.lock();
            if (self == nullptr) {
                return false;
            }
            self->errorEvent_->Trigger(code, message, self);
            return true;
        }));
}

bool ThroughputCalculatingSocketDecorator::Measure(Direction& direction, const memory::Buffer2& buffer,
                                                   std::string* line) const {
    const ProtocolType type = PacketIdentifier::GetProtocolType(buffer);
    std::lock_guard<std::mutex> lock(direction.mutex);
    const auto earliest = direction.calculators.UpdateThroughput(type, buffer.GetTotalSize());
    if (!direction.calculators.TryGetThroughputs(earliest, &direction.results)) {
        return false;
    }
    *line = FormatLine(&direction == &writes_ ? ">" : "<", direction.results);
    return true;
}

std::string ThroughputCalculatingSocketDecorator::FormatLine(
    const char* direction, const std::map<ProtocolType, math::ThroughputCalculation>& results) const {
    std::ostringstream line;
    line << direction << " [" << name_ << "] Throughput[";
    const char* separator = "";
    for (const auto& [type, result] : results) {
        line << separator << type << "=" << result.bitsPerSecond / 1000 << "kbps";
        separator = ", ";
    }
    line << "]";
    return line.str();
}

// One statement per direction, throttled across every decorator of the process.
void ThroughputCalculatingSocketDecorator::LogWrites(const std::string& line) const {
    TAVRIN_LOG_THROTTLED_SITE(logger_, Info, 2s) << line;
}

void ThroughputCalculatingSocketDecorator::LogReads(const std::string& line) const {
    TAVRIN_LOG_THROTTLED_SITE(logger_, Info, 2s) << line;
}

void ThroughputCalculatingSocketDecorator::OnSocketRead(
    memory::Buffer2&& data, const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair) {
    std::string line;
    if (Measure(reads_, data, &line)) {
        LogReads(line);
    }
    ReadListenerType listener;
    uint64_t registration = 0;
    {
        std::lock_guard<std::mutex> lock(readMutex_);
        listener = readListener_;
        registration = readRegistration_;
    }
    if (listener && !listener(shared_from_this(), std::move(data), pair)) {
        std::lock_guard<std::mutex> lock(readMutex_);
        if (readRegistration_ == registration) {
            readListener_ = nullptr;
        }
    }
}

void ThroughputCalculatingSocketDecorator::WriteData(
    const std::optional<std::shared_ptr<network::IpAddress>>& sourceAddress,
    const std::shared_ptr<network::IpAddress>& address, network::Port port, memory::Buffer2&& data,
    WriteHandlerType&& handler) {
    std::string line;
    if (Measure(writes_, data, &line)) {
        LogWrites(line);
    }
    socket_->WriteData(sourceAddress, address, port, std::move(data), std::move(handler));
}

void ThroughputCalculatingSocketDecorator::WriteMultipleData(const std::shared_ptr<network::IpAddress>& address,
                                                             network::Port port, std::vector<memory::Buffer2>&& buffers,
                                                             WriteMultipleHandlerType&& handler) {
    for (const auto& buffer : buffers) {
        std::string line;
        if (Measure(writes_, buffer, &line)) {
            LogWrites(line);
        }
    }
    socket_->WriteMultipleData(address, port, std::move(buffers), std::move(handler));
}

std::unique_ptr<disposable::IDisposable> ThroughputCalculatingSocketDecorator::RegisterReadEventHandler(
    const ReadListenerType& listener) {
    uint64_t registration = 0;
    {
        std::lock_guard<std::mutex> lock(readMutex_);
        if (readListener_) {
            TAVRIN_LOG(logger_, Warn) << "Unable to register for a method [ThroughputCalculatingSocketDecorator] if a "
                                         "registration is already created with description "
                                         "[ThroughputCalculatingSocketDecorator].";
            return std::make_unique<disposable::NullDisposable>();
        }
        readListener_ = listener;
        registration = ++readRegistration_;
    }
    const std::weak_ptr<ThroughputCalculatingSocketDecorator> weakSelf = shared_from_this();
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

void ThroughputCalculatingSocketDecorator::Print(std::ostream* stream) const {
    *stream << "ThroughputCalculatingSocketDecorator[";
    socket_->Print(stream);
    *stream << "]";
}

void ThroughputCalculatingSocketDecorator::Dispatch(std::function<void()>&& work, const char* description) {
    socket_->Dispatch(std::move(work), description);
}

void ThroughputCalculatingSocketDecorator::Post(std::function<void()>&& work, const char* description) {
    socket_->Post(std::move(work), description);
}

bool ThroughputCalculatingSocketDecorator::RunningInThisThread() const {
    return socket_->RunningInThisThread();
}

bool ThroughputCalculatingSocketDecorator::IsThreadSafe() const {
    return socket_->IsThreadSafe();
}

const void* ThroughputCalculatingSocketDecorator::GetDispatcherId() const {
    return socket_->GetDispatcherId();
}

const void* ThroughputCalculatingSocketDecorator::GetUnderlyingDispatcherId() const {
    return socket_->GetUnderlyingDispatcherId();
}

std::shared_ptr<network::IEndpoint> ThroughputCalculatingSocketDecorator::GetLocalEndpoint() const {
    return socket_->GetLocalEndpoint();
}

const network::SocketId& ThroughputCalculatingSocketDecorator::GetSocketId() const {
    return socket_->GetSocketId();
}

bool ThroughputCalculatingSocketDecorator::CanSendToAddress(const std::shared_ptr<network::IpAddress>& address) const {
    return socket_->CanSendToAddress(address);
}

void ThroughputCalculatingSocketDecorator::AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) {
    socket_->AddDisposable(std::move(disposable));
}

void ThroughputCalculatingSocketDecorator::Open() {
    socket_->Open();
}

void ThroughputCalculatingSocketDecorator::Close() {
    socket_->Close();
}

bool ThroughputCalculatingSocketDecorator::IsOpen() const {
    return socket_->IsOpen();
}

void ThroughputCalculatingSocketDecorator::StartReading() {
    socket_->StartReading();
}

void ThroughputCalculatingSocketDecorator::StopReading(const StopReadingHandlerType& handler) {
    socket_->StopReading(handler);
}

std::unique_ptr<disposable::IDisposable> ThroughputCalculatingSocketDecorator::RegisterErrorEventHandler(
    const ErrorListenerType& listener) {
    return errorEvent_->AddListener(listener, "ThroughputCalculatingSocketDecorator");
}

std::unique_ptr<disposable::IDisposable> ThroughputCalculatingSocketDecorator::RegisterClosedEventHandler(
    const ClosedListenerType& listener) {
    return closedEvent_->AddListener(listener, "ThroughputCalculatingSocketDecorator");
}

std::shared_ptr<environment::IoService> ThroughputCalculatingSocketDecorator::GetIoService() const {
    return socket_->GetIoService();
}

}  // namespace webrtc
}  // namespace tavrin
