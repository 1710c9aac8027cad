#include "Network/PassThroughSocketReaderWriter.h"

#include "Common/Event/SingleRegistrationEventHandlerFactory.h"
#include "Common/Memory/Buffer2.h"
#include "Common/Threading/CapturableRvalueReference.h"

namespace tavrin {
namespace network {

std::shared_ptr<PassThroughSocketReaderWriter> PassThroughSocketReaderWriter::CreatePassThroughSocketReaderWriter(
    const std::shared_ptr<ISocketReaderWriter>& readerWriter,
    const std::shared_ptr<const event::SingleRegistrationEventHandlerFactory>& singleRegistrationEventHandlerFactory) {
    auto passThrough =
        std::make_shared<PassThroughSocketReaderWriter>(readerWriter, singleRegistrationEventHandlerFactory);
    passThrough->Initialize();
    return passThrough;
}

PassThroughSocketReaderWriter::PassThroughSocketReaderWriter(
    const std::shared_ptr<ISocketReaderWriter>& readerWriter,
    const std::shared_ptr<const event::SingleRegistrationEventHandlerFactory>& singleRegistrationEventHandlerFactory)
    : readerWriter_(readerWriter),
      readEvent_(singleRegistrationEventHandlerFactory->CreateEventHandler<SocketEventTypes::ReadEvent>()) {}

void PassThroughSocketReaderWriter::Initialize() {
    const std::weak_ptr<PassThroughSocketReaderWriter> weakSelf = shared_from_this();
    readerWriter_->AddDisposable(readerWriter_->RegisterReadEventHandler(
        SocketEventTypes::ReadEvent::CreateEventListener(&PassThroughSocketReaderWriter::OnSocketRead, weakSelf)));
}

void PassThroughSocketReaderWriter::OnSocketRead(const std::shared_ptr<ISocketReaderWriter>& /*reader*/,
                                                 memory::Buffer2&& data,
                                                 const std::shared_ptr<SenderReceiverSocketAddressPair>& addressPair) {
    readEvent_->Trigger(shared_from_this(), std::move(data), addressPair);
}

void PassThroughSocketReaderWriter::WriteData(const std::optional<std::shared_ptr<IpAddress>>& sourceAddress,
                                              const std::shared_ptr<IpAddress>& address, Port port,
                                              memory::Buffer2&& data, WriteHandlerType&& handler) {
    const std::weak_ptr<PassThroughSocketReaderWriter> weakSelf = shared_from_this();
    readerWriter_->Dispatch(
        [weakSelf, sourceAddress, address, port,
         data = threading::CapturableRvalueReference<memory::Buffer2>(std::move(data)),
         handler = std::move(handler)]() mutable {
            const auto self = weakSelf.lock();
            if (!self) {
                return;
            }
            WriteHandlerType completion;
            if (handler) {
                completion = [weakSelf, handler = std::move(handler)](
                                 int errorCode, const std::string& errorMessage, uint64_t bytesWritten,
                                 const std::shared_ptr<const ISocketReaderWriter>& /*writer*/,
                                 const std::shared_ptr<IpAddress>& writtenAddress, Port writtenPort,
                                 memory::Buffer2&& written) {
                    if (const auto alive = weakSelf.lock()) {
                        handler(errorCode, errorMessage, bytesWritten, alive, writtenAddress, writtenPort,
                                std::move(written));
                    }
                };
            }
            self->readerWriter_->WriteData(sourceAddress, address, port, data.Take(), std::move(completion));
        },
        "void tavrin::network::PassThroughSocketReaderWriter::WriteData(const "
        "std::optional<std::shared_ptr<IpAddress>> "
        "&, const std::shared_ptr<IpAddress> &, Port, memory::Buffer2 &&, WriteHandlerType &&)");
}

void PassThroughSocketReaderWriter::Print(std::ostream* stream) const {
    *stream << "PassThroughSocketReaderWriter[";
    readerWriter_->Print(stream);
    *stream << "]";
}

void PassThroughSocketReaderWriter::Dispatch(std::function<void()>&& work, const char* description) {
    readerWriter_->Dispatch(std::move(work), description);
}

void PassThroughSocketReaderWriter::Post(std::function<void()>&& work, const char* description) {
    readerWriter_->Post(std::move(work), description);
}

bool PassThroughSocketReaderWriter::RunningInThisThread() const {
    return readerWriter_->RunningInThisThread();
}

bool PassThroughSocketReaderWriter::IsThreadSafe() const {
    return readerWriter_->IsThreadSafe();
}

const void* PassThroughSocketReaderWriter::GetDispatcherId() const {
    return readerWriter_->GetDispatcherId();
}

const void* PassThroughSocketReaderWriter::GetUnderlyingDispatcherId() const {
    return readerWriter_->GetUnderlyingDispatcherId();
}

std::shared_ptr<environment::IoService> PassThroughSocketReaderWriter::GetIoService() const {
    return readerWriter_->GetIoService();
}

std::shared_ptr<IEndpoint> PassThroughSocketReaderWriter::GetLocalEndpoint() const {
    return readerWriter_->GetLocalEndpoint();
}

const SocketId& PassThroughSocketReaderWriter::GetSocketId() const {
    return readerWriter_->GetSocketId();
}

bool PassThroughSocketReaderWriter::CanSendToAddress(const std::shared_ptr<IpAddress>& address) const {
    return readerWriter_->CanSendToAddress(address);
}

void PassThroughSocketReaderWriter::AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) {
    readerWriter_->AddDisposable(std::move(disposable));
}

std::unique_ptr<disposable::IDisposable> PassThroughSocketReaderWriter::RegisterReadEventHandler(
    const ReadListenerType& listener) {
    return readEvent_->AddListener(listener, "PassThroughSocketReaderWriter");
}

}  // namespace network
}  // namespace tavrin
