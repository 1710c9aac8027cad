/*
 * Combines helpers kept for the factory's whole life with the engine, address pair, timers and
 * logger that arrive with each call. The remote media section comes in as a function instead of a
 * pointer, so that a handler can ask when it needs the section and get the one current then, which
 * a later Initialize of the manager may have replaced.
 */
#pragma once

#include "Common/Crypto/MessageDigestCalculator.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Network/ITimerFactory.h"
#include "Common/Network/SenderReceiverSocketAddressPair.h"
#include "Common/Threading/ThreadSafeDispatchingDisposableFactory.h"
#include "Protocol/Dtls/DtlsMessageReader.h"
#include "Protocol/Dtls/DtlsMessageResponseMonitorFactory.h"
#include "Protocol/Dtls/FingerprintVerifier.h"
#include "Protocol/Dtls/IDtlsContextManager.h"
#include "Protocol/Dtls/IDtlsMediaDescription.h"
#include "Protocol/Dtls/IOpenSslDtlsHandler.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tavrin {
namespace protocol {
namespace dtls {

// The forward declaration is enough for the returned shared pointer; code that calls into the
// handler needs its full definition.
class DtlsMessageHandler;

// Makes the message handler of each address pair, each with its own response monitor and socket sender.
// Immutable.
class DtlsMessageHandlerFactory {
public:
    // The remote media section as the socket's manager knows it at the moment of the call.
    using RemoteMediaRetrieverType = std::function<std::shared_ptr<const IDtlsMediaDescription>()>;

    DtlsMessageHandlerFactory(
        const std::shared_ptr<const DtlsMessageReader>& dtlsMessageReader,
        const std::shared_ptr<const DtlsMessageResponseMonitorFactory>& dtlsMessageResponseMonitorFactory,
        const std::shared_ptr<const tavrin::crypto::MessageDigestCalculator>& messageDigestCalculator,
        const std::shared_ptr<const threading::ThreadSafeDispatchingDisposableFactory>&
            threadSafeDispatchingDisposableFactory);

    // An engine belongs to one address pair and one thread, so pass a different dtlsHandler for
    // each pair. By the engine's contract the waits double from the initial timeout: 50 ms gives
    // 50, 100, then 200 ms. An absent localUsername is distinct from an empty one.
    std::shared_ptr<DtlsMessageHandler> CreateDtlsMessageHandler(
        const std::chrono::milliseconds& initialRetransmissionTimeout, const std::optional<std::string>& localUsername,
        const RemoteMediaRetrieverType& remoteSdpMediaRetriever,
        const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair,
        const std::shared_ptr<IDtlsContextManager>& contextManager,
        const std::shared_ptr<IOpenSslDtlsHandler>& dtlsHandler,
        const std::shared_ptr<network::ITimerFactory>& timerFactory,
        const std::shared_ptr<logging::Logger>& logger) const;

private:
    const std::shared_ptr<const DtlsMessageReader> dtlsMessageReader_;
    const std::shared_ptr<const DtlsMessageResponseMonitorFactory> dtlsMessageResponseMonitorFactory_;
    const std::shared_ptr<const tavrin::crypto::MessageDigestCalculator> messageDigestCalculator_;
    // Not a constructor parameter, so the constructor has to supply it itself; the verifier is
    // stateless, which lets handlers share one.
    const std::shared_ptr<const FingerprintVerifier> fingerprintVerifier_;
    const std::shared_ptr<const threading::ThreadSafeDispatchingDisposableFactory>
        threadSafeDispatchingDisposableFactory_;
};

}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
