/*
 * Declares a socket reader/writer that stands in front of another one behind the same interface,
 * so that its user sees this object's identity and read event in place of the wrapped object's. It
 * shares ownership of the wrapped object, which therefore lives at least as long as the wrapper.
 * Set-up takes two steps, construction and then Initialize(), because shared_from_this() works
 * only once a shared_ptr owns the object.
 */
#pragma once

#include "Common/Network/ISocketReaderWriter.h"
#include "Network/SocketEventTypes.h"

#include <memory>

namespace tavrin {
namespace disposable {
class DisposableFactory;
}
namespace event {
class SingleRegistrationEventHandlerFactory;
}

namespace network {

// A reader/writer that names itself in reads and write completions. Writes are carried out on the
// wrapped object's dispatcher; once the pass-through is gone, nothing more reaches its listener or
// its writers' handlers.
class PassThroughSocketReaderWriter : public ISocketReaderWriter,
                                      public std::enable_shared_from_this<PassThroughSocketReaderWriter> {
public:
    static std::shared_ptr<PassThroughSocketReaderWriter> CreatePassThroughSocketReaderWriter(
        const std::shared_ptr<ISocketReaderWriter>& readerWriter,
        const std::shared_ptr<const event::SingleRegistrationEventHandlerFactory>&
            singleRegistrationEventHandlerFactory);

    PassThroughSocketReaderWriter(const std::shared_ptr<ISocketReaderWriter>& readerWriter,
                                  const std::shared_ptr<const event::SingleRegistrationEventHandlerFactory>&
                                      singleRegistrationEventHandlerFactory);

    // A copy would share readEvent_ with the original, so listeners registered on one would also
    // hear what is triggered through the other.
    PassThroughSocketReaderWriter(const PassThroughSocketReaderWriter&) = delete;
    PassThroughSocketReaderWriter& operator=(const PassThroughSocketReaderWriter&) = delete;

    void Initialize();

    void Print(std::ostream* stream) const override;
    void Dispatch(std::function<void()>&& work, const char* description) override;
    void Post(std::function<void()>&& work, const char* description) override;
    bool RunningInThisThread() const override;
    bool IsThreadSafe() const override;
    const void* GetDispatcherId() const override;
    const void* GetUnderlyingDispatcherId() const override;
    std::shared_ptr<environment::IoService> GetIoService() const override;

    std::shared_ptr<IEndpoint> GetLocalEndpoint() const override;
    const SocketId& GetSocketId() const override;
    bool CanSendToAddress(const std::shared_ptr<IpAddress>& address) const override;
    void WriteData(const std::optional<std::shared_ptr<IpAddress>>& sourceAddress,
                   const std::shared_ptr<IpAddress>& address, Port port, memory::Buffer2&& data,
                   WriteHandlerType&& handler) override;
    // Tied to the wrapped object.
    void AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) override;
    std::unique_ptr<disposable::IDisposable> RegisterReadEventHandler(const ReadListenerType& listener) override;

private:
    // The reader given here is the one that delivered the data; by the class's rule a listener is
    // told of this object instead.
    void OnSocketRead(const std::shared_ptr<ISocketReaderWriter>& reader, memory::Buffer2&& data,
                      const std::shared_ptr<SenderReceiverSocketAddressPair>& addressPair);

    // This pointer and the event below are const, so the pairing of wrapped object and event stays
    // the same for the wrapper's whole life.
    const std::shared_ptr<ISocketReaderWriter> readerWriter_;
    const std::shared_ptr<SocketEventTypes::ReadEvent> readEvent_;
};

}  // namespace network
}  // namespace tavrin
