/*
 * Declares the manager that keeps one DtlsMessageHandler per address pair in a table capped at
 * kMaximumHandlers. It is built before the role is known: isActive_ starts as kUndecided and
 * remoteSdpMedia_ as null, and Initialize takes both the role and the remote media.
 * CreateDtlsMessageHandler gives out the handlers, and TryHandleMessage takes datagrams with their
 * socket and pair. The role is an atomic and the remote media has a mutex, while the table is a
 * plain unordered_map that must not be changed on one thread while another uses it.
 */
#pragma once

#include "Common/Logging/Logger.h"
#include "Common/Network/ITimerFactory.h"
#include "Common/Threading/ThreadAsserter.h"
#include "Dtls/AddressPairKey.h"
#include "Dtls/DtlsMessageHandler.h"
#include "Protocol/Dtls/DtlsMessageHandlerFactory.h"
#include "Protocol/Dtls/DtlsMessageReader.h"
#include "Protocol/Dtls/IDtlsContextManager.h"
#include "Protocol/Dtls/IDtlsIceConnections.h"
#include "Protocol/Dtls/IDtlsMessageHandlerManager.h"
#include "Protocol/Dtls/OpenSslDtlsHandlerFactory.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace tavrin {
namespace protocol {
namespace dtls {

// Instances must be owned by a shared_ptr, since shared_from_this fails otherwise; the factory
// builds them with make_shared.
class DtlsMessageHandlerManager : public IDtlsMessageHandlerManager,
                                  public std::enable_shared_from_this<DtlsMessageHandlerManager> {
public:
    // More address pairs than ICE ever validates on one socket; the bound keeps a flood of validated
    // pairs from growing the table without end.
    static constexpr size_t kMaximumHandlers = 64;
    // These limits are in milliseconds while round-trip times arrive in microseconds; std::chrono
    // widens without loss, so 450 ms compares equal to 450000 us.
    static constexpr std::chrono::milliseconds kInitialRetransmissionTimeoutWithoutRoundTripTime{1000};
    static constexpr std::chrono::milliseconds kMinimumRetransmissionTimeout{450};
    static constexpr std::chrono::milliseconds kRetransmissionTimeoutMargin{50};
    static constexpr std::chrono::milliseconds kPassiveRetransmissionTimeoutExtra{200};

    DtlsMessageHandlerManager(const std::optional<std::string>& localUsername,
                              const std::shared_ptr<const IDtlsIceConnections>& iceConnections,
                              const std::shared_ptr<network::ITimerFactory>& timerFactory,
                              const std::shared_ptr<const OpenSslDtlsHandlerFactory>& openSslDtlsHandlerFactory,
                              const std::shared_ptr<const DtlsMessageHandlerFactory>& dtlsMessageHandlerFactory,
                              const std::shared_ptr<IDtlsContextManager>& dtlsContextManager,
                              const std::shared_ptr<const DtlsMessageReader>& dtlsMessageReader,
                              const std::shared_ptr<logging::Logger>& logger);

    // The role has to be settled here before an active initiator is given the manager, because it
    // stays kUndecided until then.
    void Initialize(bool isActive, const std::shared_ptr<const IDtlsMediaDescription>& remoteMedia) override;
    bool TryHandleMessage(const memory::Buffer2View<const uint8_t*>& message,
                          const std::shared_ptr<network::ISocketReaderWriter>& socket,
                          const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair) override;
    void CloseResponseMonitors() override;

    // The handler of the pair, made now unless the pair has one (which is returned) or the table is
    // full (empty). The initial retransmission time-out follows the round-trip time and the role.
    std::shared_ptr<DtlsMessageHandler> CreateDtlsMessageHandler(
        const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair,
        const std::shared_ptr<IOpenSslDtlsHandler>& dtlsHandler,
        const std::optional<std::chrono::microseconds>& roundTripTime);

    // Being static, it cannot read isActive_, so the role has to be passed in. An empty round-trip
    // time is valid input. Going from microseconds to milliseconds needs an explicit conversion;
    // duration_cast truncates, so 1999 us would become 1 ms.
    static std::chrono::milliseconds CalculateInitialRetransmissionTimeout(
        const std::optional<std::chrono::microseconds>& roundTripTime, bool isActive);

private:
    // Undecided, passive or active.
    enum class Role : int8_t { kUndecided = -1, kPassive = 0, kActive = 1 };

    std::shared_ptr<DtlsMessageHandler> FindHandler(const std::shared_ptr<network::ISocketReaderWriter>& socket,
                                                    const network::SenderReceiverSocketAddressPair& addressPair) const;
    // True, with a throttled warning, when the table holds kMaximumHandlers.
    bool IsFull(const network::SenderReceiverSocketAddressPair& addressPair) const;
    void LogRecords(const memory::Buffer2View<const uint8_t*>& message,
                    const network::SenderReceiverSocketAddressPair& addressPair) const;
    void LogNotReady(const memory::Buffer2View<const uint8_t*>& message,
                     const std::shared_ptr<network::ISocketReaderWriter>& socket,
                     const network::SenderReceiverSocketAddressPair& addressPair) const;
    // Returns its own shared_ptr, so the description a caller holds stays alive even if the member
    // is replaced meanwhile.
    std::shared_ptr<const IDtlsMediaDescription> GetRemoteMedia() const;

    // Empty when the local media gave no ICE username fragment, which is distinct from a fragment
    // that is an empty string.
    const std::optional<std::string> localUsername_;
    const std::shared_ptr<const IDtlsIceConnections> iceConnections_;
    const std::shared_ptr<network::ITimerFactory> timerFactory_;
    const std::shared_ptr<const OpenSslDtlsHandlerFactory> openSslDtlsHandlerFactory_;
    const std::shared_ptr<const DtlsMessageHandlerFactory> dtlsMessageHandlerFactory_;
    const std::shared_ptr<IDtlsContextManager> dtlsContextManager_;
    const std::shared_ptr<const DtlsMessageReader> dtlsMessageReader_;
    const std::shared_ptr<logging::Logger> logger_;
    threading::ThreadAsserter threadAsserter_;
    // Written by Initialize on the peer connection's thread, read on the socket's.
    std::atomic<Role> isActive_{Role::kUndecided};
    // Mutable so that const methods can lock it.
    mutable std::mutex remoteSdpMediaMutex_;
    std::shared_ptr<const IDtlsMediaDescription> remoteSdpMedia_;
    // Pairs are matched through AddressPairEqual. Two pairs it calls equal must get the same value
    // from AddressPairHash, or a lookup can miss the existing handler and a second one takes up a
    // slot.
    std::unordered_map<network::SenderReceiverSocketAddressPair, std::shared_ptr<DtlsMessageHandler>, AddressPairHash,
                       AddressPairEqual>
        dtlsMessageHandlers_;
};

}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
