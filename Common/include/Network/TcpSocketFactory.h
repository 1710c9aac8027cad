#pragma once

#include "Common/Crypto/ITlsCertificateAndRsaKey.h"
#include "Common/Network/ITcpSocket.h"
#include "Common/Network/TcpSocketOptions.h"
#include "Common/Observable/IObservable.h"

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include <boost/asio/ip/tcp.hpp>
#include <boost/system/error_code.hpp>

namespace tavrin {
namespace disposable {
class DisposableFactory;
}
namespace environment {
class BoostTcpSocket;
class IoService;
class TimerFactory;
}  // namespace environment
namespace event {
class EventHandlerFactory;
}
namespace logging {
class Logger;
}
namespace memory {
class BufferFactory;
}
namespace threading {
class StrandFactory;
class ThreadFactory;
}  // namespace threading

namespace network {

class BoostTcpStreamFactory;
class ITimerFactory;

// Connects TCP sockets, or takes connected ones over, and runs their handshake (TLS as client or
// server, or none). With TLS the asynchronous forms first wait for the process certificate and RSA
// key, for at most kCertificateWaitTimeout, and give the handshake at most kTlsHandshakeTimeout.
// Must be owned by a shared pointer.
class TcpSocketFactory : public std::enable_shared_from_this<TcpSocketFactory> {
public:
    using CertificateAndKey = std::shared_ptr<const crypto::ITlsCertificateAndRsaKey>;
    using CertificateObservable = observable::IObservable<CertificateAndKey, std::exception>;
    // Called once: the error (empty on success) and the socket, empty when none was created. After
    // a failed handshake the socket is given with the error; the caller should not use it.
    using CreationHandlerType =
        std::function<void(const boost::system::error_code& error, const std::shared_ptr<ISocket>& socket)>;

    static constexpr std::chrono::seconds kCertificateWaitTimeout{30};
    static constexpr const char* kCertificateWaitTimerName = "TcpSocketFactory::CertificateWaitTimeout";
    // A TLS peer that never completes its handshake fails the creation (timed_out, with the socket,
    // which is closed) instead of holding it for ever.
    static constexpr std::chrono::seconds kTlsHandshakeTimeout{30};
    static constexpr const char* kTlsHandshakeTimerName = "TcpSocketFactory::TlsHandshakeTimeout";

    // The blocking connect gives up (timed_out) after this long instead of waiting on a peer that
    // never answers.
    static constexpr std::chrono::milliseconds kBlockingConnectTimeout{30000};

    // Timers (the sockets' read time-outs, the certificate wait) come from the timer factory when
    // there is one, otherwise from timers on each socket's I/O service.
    TcpSocketFactory(const std::shared_ptr<CertificateObservable>& certificateObservable,
                     const std::shared_ptr<const BoostTcpStreamFactory>& streamFactory,
                     const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                     const std::shared_ptr<const threading::StrandFactory>& strandFactory,
                     const std::shared_ptr<const threading::ThreadFactory>& threadFactory,
                     const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                     const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
                     const std::shared_ptr<logging::Logger>& logger,
                     const std::shared_ptr<ITimerFactory>& timerFactory = nullptr,
                     std::chrono::milliseconds connectTimeout = kBlockingConnectTimeout);

    // Connects (for at most the connect time-out) and handshakes on the calling thread. TLS is not available here (no
    // certificate): asking for it fails the throwing check once connected. Open and bind failures throw.
    bool TryCreateConnectedTcpSocket(const std::shared_ptr<environment::IoService>& ioService,
                                     const boost::asio::ip::tcp::endpoint& endpoint, const TcpSocketOptions& options,
                                     std::shared_ptr<ITcpSocket>* socket) const;

    void AsyncCreateTcpSocket(const std::shared_ptr<environment::IoService>& ioService, const TcpSocketOptions& options,
                              const boost::asio::ip::tcp::endpoint& endpoint, CreationHandlerType&& handler) const;

    // Takes over a connected native socket (as an acceptor yields it).
    void AsyncCreateTcpSocket(const std::shared_ptr<environment::IoService>& ioService, const TcpSocketOptions& options,
                              environment::BoostTcpSocket&& socket, CreationHandlerType&& handler) const;

private:
    class PendingCreation;

    static environment::BoostTcpSocket CreateBoostTcpSocket(const std::shared_ptr<environment::IoService>& ioService);
    std::shared_ptr<ITcpSocket> CreateTcpSocket(const std::shared_ptr<environment::IoService>& ioService,
                                                const TcpSocketOptions& options, environment::BoostTcpSocket&& socket,
                                                const std::optional<CertificateAndKey>& certificateAndKey) const;
    std::shared_ptr<ITimerFactory> GetTimerFactory(const std::shared_ptr<environment::IoService>& ioService) const;
    // Runs `next` with the certificate on the I/O service once it arrives; fails the creation when
    // the observable fails, completes without a value or stays silent past the time-out.
    void WaitForCertificate(const std::shared_ptr<environment::IoService>& ioService,
                            const std::shared_ptr<PendingCreation>& creation,
                            std::function<void(const CertificateAndKey&)>&& next) const;
    void Connect(const std::shared_ptr<environment::IoService>& ioService,
                 const boost::asio::ip::tcp::endpoint& endpoint, const TcpSocketOptions& options,
                 const std::shared_ptr<PendingCreation>& creation,
                 const std::optional<CertificateAndKey>& certificateAndKey) const;
    void Handshake(const std::shared_ptr<environment::IoService>& ioService, const TcpSocketOptions& options,
                   environment::BoostTcpSocket&& socket, const std::shared_ptr<PendingCreation>& creation,
                   const std::optional<CertificateAndKey>& certificateAndKey) const;

    const std::shared_ptr<CertificateObservable> certificateObservable_;
    const std::shared_ptr<const BoostTcpStreamFactory> streamFactory_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<const threading::StrandFactory> strandFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<const environment::TimerFactory> ioServiceTimerFactory_;
    const std::shared_ptr<ITimerFactory> timerFactory_;
    const std::chrono::milliseconds connectTimeout_;
};

}  // namespace network
}  // namespace tavrin
