#include "Common/Network/TcpSocketFactory.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/DisposableList.h"
#include "Common/Environment/ITimer.h"
#include "Common/Environment/TimerFactory.h"
#include "Common/Exceptions/CaughtException.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Network/Endpoint.h"
#include "Common/System/Checks.h"
#include "Common/Threading/StrandFactory.h"
#include "Environment/BoostTcpSocket.h"
#include "Environment/IoService.h"
#include "Network/IoServiceTimerFactory.h"
#include "Network/TcpSocket.h"
#include "Threading/Strand.h"

#include <boost/asio/error.hpp>
#include <boost/system/system_error.hpp>

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <sstream>
#include <string>

namespace tavrin {
namespace network {
namespace {

constexpr const char* kTcpSocketFactoryComponentName = "TcpSocketFactory";

std::string ErrorText(const boost::system::error_code& error, const char* operation) {
    std::ostringstream text;
    text << "Error [code=" << error.value() << "-- message=" << error.message() << "] occurred on ["
         << kTcpSocketFactoryComponentName << "] while [" << operation << "]";
    return text.str();
}

// Connects on the calling thread, giving up with timed_out after `timeout`; the socket is left in
// blocking mode as a plain connect leaves it.
boost::system::error_code ConnectWithTimeout(boost::asio::ip::tcp::socket* socket,
                                             const boost::asio::ip::tcp::endpoint& endpoint,
                                             std::chrono::milliseconds timeout) {
    boost::system::error_code error;
    if (!socket->is_open()) {
        socket->open(endpoint.protocol(), error);
        if (error) {
            return error;
        }
    }
    socket->non_blocking(true, error);
    if (error) {
        return error;
    }
    // The library's own blocking connect waits without limit even in non-blocking mode.
    if (::connect(socket->native_handle(), endpoint.data(), static_cast<socklen_t>(endpoint.size())) != 0) {
        error = boost::system::error_code(errno, boost::asio::error::get_system_category());
    }
    if (error == boost::asio::error::in_progress || error == boost::asio::error::would_block) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                error = boost::asio::error::timed_out;
                break;
            }
            pollfd poller{socket->native_handle(), POLLOUT, 0};
            const int ready = ::poll(&poller, 1, static_cast<int>(std::min<int64_t>(left.count(), INT_MAX)));
            if (ready < 0 && errno == EINTR) {
                continue;
            }
            if (ready < 0) {
                error = boost::system::error_code(errno, boost::asio::error::get_system_category());
                break;
            }
            if (ready == 0) {
                continue;
            }
            int result = 0;
            socklen_t length = sizeof(result);
            if (::getsockopt(socket->native_handle(), SOL_SOCKET, SO_ERROR, &result, &length) != 0) {
                result = errno;
            }
            error = boost::system::error_code(result, boost::asio::error::get_system_category());
            break;
        }
    }
    boost::system::error_code ignored;
    socket->non_blocking(false, ignored);
    return error;
}

std::string LocalEndpointOrNotAvailable(const boost::asio::ip::tcp::socket& socket) {
    boost::system::error_code error;
    const auto endpoint = socket.local_endpoint(error);
    if (error) {
        return "N/A";
    }
    std::ostringstream text;
    text << endpoint;
    return text.str();
}

// An absent handshake type counts as none.
bool IsTlsRequested(const TcpSocketOptions& options) {
    return options.TlsHandshakeType.has_value() && *options.TlsHandshakeType != TlsHandshakeType::kNone;
}

boost::system::error_code CertificateUnavailable() {
    return boost::system::errc::make_error_code(boost::system::errc::resource_unavailable_try_again);
}

}  // namespace

// One asynchronous creation: calls its handler exactly once and then ends everything it still waits on
// (the certificate subscription, the time-out).
class TcpSocketFactory::PendingCreation {
public:
    PendingCreation(CreationHandlerType&& handler, std::shared_ptr<logging::Logger> logger)
        : handler_(std::move(handler)), logger_(std::move(logger)) {}

    void AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) {
        disposables_.AddDisposable(std::move(disposable));
        if (done_.load()) {
            disposables_.Dispose();
        }
    }

    // True for the first certificate only, while the creation still waits for one.
    bool TakeCertificate() { return !done_.load() && !certificateTaken_.exchange(true); }
    bool HasCertificate() const { return certificateTaken_.load(); }

    void Complete(const boost::system::error_code& error, const std::shared_ptr<ISocket>& socket) {
        if (done_.exchange(true)) {
            return;
        }
        disposables_.Dispose();
        CreationHandlerType handler = std::move(handler_);
        try {
            handler(error, socket);
        } catch (...) {
            TAVRIN_LOG(logger_, Error) << "The creation handler of a TCP socket threw "
                                       << exceptions::CaughtException::Describe();
        }
    }

    // For a step that threw on an I/O thread: the creation fails with the error it carried.
    void FailWithCurrentException(const char* step) {
        boost::system::error_code error = boost::system::errc::make_error_code(boost::system::errc::io_error);
        std::string text;
        try {
            throw;
        } catch (const boost::system::system_error& exception) {
            error = exception.code();
            text = exception.what();
        } catch (const std::exception& exception) {
            text = exception.what();
        } catch (...) {
            text = "unknown exception";
        }
        TAVRIN_DEBUG_ASSERT(false, "Failed to create a TCP socket while [" << step << "]: " << text);
        Complete(error, nullptr);
    }

private:
    CreationHandlerType handler_;
    const std::shared_ptr<logging::Logger> logger_;
    disposable::DisposableList disposables_;
    std::atomic<bool> done_{false};
    std::atomic<bool> certificateTaken_{false};
};

TcpSocketFactory::TcpSocketFactory(const std::shared_ptr<CertificateObservable>& certificateObservable,
                                   const std::shared_ptr<const BoostTcpStreamFactory>& streamFactory,
                                   const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                                   const std::shared_ptr<const threading::StrandFactory>& strandFactory,
                                   const std::shared_ptr<const threading::ThreadFactory>& threadFactory,
                                   const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                                   const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
                                   const std::shared_ptr<logging::Logger>& logger,
                                   const std::shared_ptr<ITimerFactory>& timerFactory,
                                   std::chrono::milliseconds connectTimeout)
    : certificateObservable_(certificateObservable),
      streamFactory_(streamFactory),
      bufferFactory_(bufferFactory),
      strandFactory_(strandFactory),
      disposableFactory_(disposableFactory),
      eventHandlerFactory_(eventHandlerFactory),
      logger_(logger),
      ioServiceTimerFactory_(
          std::make_shared<const environment::TimerFactory>(strandFactory, threadFactory, disposableFactory)),
      timerFactory_(timerFactory),
      connectTimeout_(connectTimeout) {}

environment::BoostTcpSocket TcpSocketFactory::CreateBoostTcpSocket(
    const std::shared_ptr<environment::IoService>& ioService) {
    environment::BoostTcpSocket socket(*ioService);
    socket.GetSocket().open(boost::asio::ip::tcp::v4());
    socket.GetSocket().bind(boost::asio::ip::tcp::endpoint(boost::asio::ip::tcp::v4(), 0));
    return socket;
}

std::shared_ptr<ITimerFactory> TcpSocketFactory::GetTimerFactory(
    const std::shared_ptr<environment::IoService>& ioService) const {
    if (timerFactory_) {
        return timerFactory_;
    }
    return std::make_shared<IoServiceTimerFactory>(ioServiceTimerFactory_, ioService);
}

std::shared_ptr<ITcpSocket> TcpSocketFactory::CreateTcpSocket(
    const std::shared_ptr<environment::IoService>& ioService, const TcpSocketOptions& options,
    environment::BoostTcpSocket&& socket, const std::optional<CertificateAndKey>& certificateAndKey) const {
    TAVRIN_CHECK(
        !IsTlsRequested(options) || (certificateAndKey.has_value() && *certificateAndKey != nullptr),
        "tlsCertificateAndRsaKey needs to be initialized with handshake type [" << *options.TlsHandshakeType << "]");
    const auto remote = socket.GetSocket().remote_endpoint();
    const auto local = socket.GetSocket().local_endpoint();
    auto addressPair = std::make_shared<SenderReceiverSocketAddressPair>(std::make_shared<Endpoint>(remote),
                                                                         std::make_shared<Endpoint>(local));
    return std::make_shared<TcpSocket>(ioService, strandFactory_->CreateStrand(ioService), options, std::move(socket),
                                       certificateAndKey, addressPair, streamFactory_, bufferFactory_,
                                       GetTimerFactory(ioService), disposableFactory_, eventHandlerFactory_);
}

bool TcpSocketFactory::TryCreateConnectedTcpSocket(const std::shared_ptr<environment::IoService>& ioService,
                                                   const boost::asio::ip::tcp::endpoint& endpoint,
                                                   const TcpSocketOptions& options,
                                                   std::shared_ptr<ITcpSocket>* socket) const {
    environment::BoostTcpSocket native = CreateBoostTcpSocket(ioService);
    // Read before the attempt: a failed non-blocking connect may leave a source address behind.
    const std::string bound = LocalEndpointOrNotAvailable(native.GetSocket());
    boost::system::error_code error = ConnectWithTimeout(&native.GetSocket(), endpoint, connectTimeout_);
    if (error) {
        TAVRIN_LOG(logger_, Warn) << "Unable to connect [" << bound << "] TCP socket to [" << endpoint << "] due to "
                                  << ErrorText(error, "Connect");
        return false;
    }
    const std::string local = LocalEndpointOrNotAvailable(native.GetSocket());
    *socket = CreateTcpSocket(ioService, options, std::move(native), std::nullopt);
    error = (*socket)->DoHandshake();
    if (!error) {
        return true;
    }
    TAVRIN_LOG(logger_, Warn) << "Unable to do handshake from [" << local << "] TCP socket to [" << endpoint
                              << "] due to " << ErrorText(error, "DoHandshake");
    return false;
}

void TcpSocketFactory::AsyncCreateTcpSocket(const std::shared_ptr<environment::IoService>& ioService,
                                            const TcpSocketOptions& options,
                                            const boost::asio::ip::tcp::endpoint& endpoint,
                                            CreationHandlerType&& handler) const {
    auto creation = std::make_shared<PendingCreation>(std::move(handler), logger_);
    if (!IsTlsRequested(options)) {
        Connect(ioService, endpoint, options, creation, std::nullopt);
        return;
    }
    WaitForCertificate(ioService, creation,
                       [self = shared_from_this(), ioService, endpoint, options,
                        creation](const CertificateAndKey& certificateAndKey) {
                           self->Connect(ioService, endpoint, options, creation, certificateAndKey);
                       });
}

void TcpSocketFactory::AsyncCreateTcpSocket(const std::shared_ptr<environment::IoService>& ioService,
                                            const TcpSocketOptions& options, environment::BoostTcpSocket&& socket,
                                            CreationHandlerType&& handler) const {
    auto self = shared_from_this();
    auto creation = std::make_shared<PendingCreation>(std::move(handler), logger_);
    if (!IsTlsRequested(options)) {
        Handshake(ioService, options, std::move(socket), creation, std::nullopt);
        return;
    }
    auto native = std::make_shared<environment::BoostTcpSocket>(std::move(socket));
    WaitForCertificate(ioService, creation,
                       [self, ioService, options, creation, native](const CertificateAndKey& certificateAndKey) {
                           self->Handshake(ioService, options, std::move(*native), creation, certificateAndKey);
                       });
}

void TcpSocketFactory::WaitForCertificate(const std::shared_ptr<environment::IoService>& ioService,
                                          const std::shared_ptr<PendingCreation>& creation,
                                          std::function<void(const CertificateAndKey&)>&& next) const {
    const std::shared_ptr<environment::ITimer> timer =
        GetTimerFactory(ioService)->CreateTimer(kCertificateWaitTimeout, kCertificateWaitTimerName);
    std::weak_ptr<PendingCreation> weakCreation = creation;
    timer->RegisterTimeoutHandler([weakCreation](const std::shared_ptr<environment::ITimer>&) {
        if (const auto pending = weakCreation.lock()) {
            TAVRIN_DEBUG_ASSERT(false, "Timed out after [" << kCertificateWaitTimeout.count()
                                                           << "s] waiting on Tls Certificate and Rsa Key");
            pending->Complete(boost::asio::error::timed_out, nullptr);
        }
    });
    creation->AddDisposable(disposableFactory_->CreateAnyDisposable([timer] { timer->Stop(); }));
    timer->Start();

    CertificateObservable::SubscriberType subscriber(
        [creation, timer, next = std::move(next)](const CertificateAndKey& certificateAndKey) {
            if (!creation->TakeCertificate()) {
                return;
            }
            timer->Stop();
            try {
                next(certificateAndKey);
            } catch (...) {
                creation->FailWithCurrentException("creating the socket with the certificate");
            }
        },
        [creation] {
            if (!creation->HasCertificate()) {
                TAVRIN_DEBUG_ASSERT(false, "Tls Certificate and Rsa Key ended without a value");
                creation->Complete(CertificateUnavailable(), nullptr);
            }
        },
        [creation](const std::exception& exception) {
            TAVRIN_DEBUG_ASSERT(false,
                                "Error while waiting on Tls Certificate and Rsa Key [" << exception.what() << " ]");
            creation->Complete(CertificateUnavailable(), nullptr);
        });
    creation->AddDisposable(certificateObservable_->ObserveOn(ioService)->Subscribe(std::move(subscriber)));
}

void TcpSocketFactory::Connect(const std::shared_ptr<environment::IoService>& ioService,
                               const boost::asio::ip::tcp::endpoint& endpoint, const TcpSocketOptions& options,
                               const std::shared_ptr<PendingCreation>& creation,
                               const std::optional<CertificateAndKey>& certificateAndKey) const {
    auto native = std::make_shared<environment::BoostTcpSocket>(CreateBoostTcpSocket(ioService));
    native->AsyncConnect(endpoint, [self = shared_from_this(), ioService, options, creation, certificateAndKey,
                                    native](const boost::system::error_code& error) {
        if (error) {
            TAVRIN_DEBUG_ASSERT(false, ErrorText(error, "async_connect"));
            creation->Complete(error, nullptr);
            return;
        }
        try {
            self->Handshake(ioService, options, std::move(*native), creation, certificateAndKey);
        } catch (...) {
            creation->FailWithCurrentException("creating the connected socket");
        }
    });
}

void TcpSocketFactory::Handshake(const std::shared_ptr<environment::IoService>& ioService,
                                 const TcpSocketOptions& options, environment::BoostTcpSocket&& socket,
                                 const std::shared_ptr<PendingCreation>& creation,
                                 const std::optional<CertificateAndKey>& certificateAndKey) const {
    const std::shared_ptr<ITcpSocket> tcpSocket =
        CreateTcpSocket(ioService, options, std::move(socket), certificateAndKey);
    if (IsTlsRequested(options)) {
        const std::shared_ptr<environment::ITimer> timer =
            GetTimerFactory(ioService)->CreateTimer(kTlsHandshakeTimeout, kTlsHandshakeTimerName);
        std::weak_ptr<PendingCreation> weakCreation = creation;
        std::weak_ptr<ITcpSocket> weakSocket = tcpSocket;
        timer->RegisterTimeoutHandler([weakCreation, weakSocket](const std::shared_ptr<environment::ITimer>&) {
            const auto pending = weakCreation.lock();
            const auto socket = weakSocket.lock();
            if (!pending || !socket) {
                return;
            }
            TAVRIN_DEBUG_ASSERT(false, "Timed out after [" << kTlsHandshakeTimeout.count() << "s] waiting for the TLS "
                                                           << "handshake of " << *socket);
            // Reported first: the close ends the handshake, whose own completion must not win.
            pending->Complete(boost::asio::error::timed_out, socket);
            socket->Close();
        });
        creation->AddDisposable(disposableFactory_->CreateAnyDisposable([timer] { timer->Stop(); }));
        timer->Start();
    }
    tcpSocket->AsyncDoHandshake(
        [creation, tcpSocket](const boost::system::error_code& error, const std::shared_ptr<ITcpSocket>&) {
            creation->Complete(error, tcpSocket);
        });
}

}  // namespace network
}  // namespace tavrin
