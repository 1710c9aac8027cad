#include "Network/Acceptor.h"

#include "Common/Event/EventHandlerFactory.h"
#include "Common/Network/ConnectionManager.h"
#include "Common/Network/ISocketFactory.h"
#include "Common/System/Checks.h"
#include "Threading/Strand.h"

#include <sstream>
#include <utility>

#include <boost/asio/error.hpp>
#include <boost/asio/socket_base.hpp>
#include <boost/system/system_error.hpp>

namespace tavrin {
namespace network {

namespace {

constexpr const char* kCloseDescription = "virtual void tavrin::network::Acceptor::Close()";
constexpr const char* kStartAcceptingDescription = "virtual void tavrin::network::Acceptor::StartAccepting()";
constexpr const char* kWrappedAcceptDescription = "Wrapped AsyncAccept";

// One report site per use, so that each is throttled on its own.
#define TAVRIN_REPORT_ACCEPTOR_ERROR(error, object, action)                                               \
    TAVRIN_DEBUG_ASSERT(!(error), "Error [code=" << (error).value() << "-- message=" << (error).message() \
                                                 << "] occurred on [" << (object) << "] while [" << action << "]")

std::string EndpointText(const boost::asio::ip::tcp::endpoint& endpoint) {
    std::ostringstream stream;
    stream << endpoint;
    return stream.str();
}

}  // namespace

Acceptor::Acceptor(const boost::asio::ip::tcp::endpoint& endpoint, const TcpSocketOptions& options,
                   const std::shared_ptr<environment::IoService>& ioService,
                   const std::shared_ptr<threading::Strand>& strand,
                   const std::shared_ptr<ISocketFactory>& socketFactory,
                   const std::shared_ptr<ConnectionManager>& connectionManager,
                   const std::shared_ptr<threading::ThreadFactory>& threadFactory,
                   const std::shared_ptr<const disposable::DisposableFactory>& /*disposableFactory*/,
                   const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory)
    : ioService_(ioService),
      options_(options),
      strand_(strand),
      socketFactory_(socketFactory),
      connectionManager_(connectionManager),
      threadFactory_(threadFactory),
      acceptEvent_(eventHandlerFactory->CreateEventHandler<AcceptEvent>()),
      closedEvent_(eventHandlerFactory->CreateEventHandler<ClosedEvent>()),
      acceptor_(*ioService) {
    if (!SetUpListeningSocket(endpoint)) {
        // Never listen on a port the caller did not ask for: a socket that failed to bind would
        // otherwise listen on one the system chose.
        boost::system::error_code ignored;
        acceptor_.GetAcceptor().close(ignored);
    }
}

bool Acceptor::SetUpListeningSocket(const boost::asio::ip::tcp::endpoint& endpoint) {
    auto& native = acceptor_.GetAcceptor();
    boost::system::error_code error;
    native.open(endpoint.protocol(), error);
    TAVRIN_REPORT_ACCEPTOR_ERROR(error, *this, "opening endpoint [" << EndpointText(endpoint) << "]");
    if (error) {
        return false;
    }
    native.set_option(boost::asio::socket_base::reuse_address(true), error);
    TAVRIN_REPORT_ACCEPTOR_ERROR(error, *this, "setting option reuse_address");
    if (error) {
        return false;
    }
    native.bind(endpoint, error);
    TAVRIN_REPORT_ACCEPTOR_ERROR(error, *this, "binding endpoint [" << EndpointText(endpoint) << "]");
    if (error) {
        return false;
    }
    native.listen(boost::asio::socket_base::max_listen_connections, error);
    TAVRIN_REPORT_ACCEPTOR_ERROR(error, *this, "listening to acceptor");
    if (error) {
        return false;
    }
    localEndpoint_ = native.local_endpoint(error);
    TAVRIN_REPORT_ACCEPTOR_ERROR(error, *this, "reading the local endpoint");
    if (error) {
        return false;
    }
    open_.store(true);
    return true;
}

Acceptor::~Acceptor() {
    heldSocket_.reset();
    CloseListeningSocket();
}

void Acceptor::Print(std::ostream* stream) const {
    *stream << "Acceptor[";
    if (!open_.load()) {
        *stream << "Closed";
    } else {
        *stream << "LocalEndpoint=" << localEndpoint_;
    }
    *stream << "]";
}

void Acceptor::Dispatch(std::function<void()>&& work, const char* description) {
    strand_->Dispatch(std::move(work), description);
}

void Acceptor::Post(std::function<void()>&& work, const char* description) {
    strand_->Post(std::move(work), description);
}

bool Acceptor::RunningInThisThread() const {
    return strand_->RunningInThisThread();
}

bool Acceptor::IsThreadSafe() const {
    return true;
}

const void* Acceptor::GetDispatcherId() const {
    return strand_->GetDispatcherId();
}

const void* Acceptor::GetUnderlyingDispatcherId() const {
    return strand_->GetUnderlyingDispatcherId();
}

void Acceptor::Close() {
    const std::weak_ptr<Acceptor> weakSelf = shared_from_this();
    strand_->Dispatch(
        [weakSelf] {
            auto self = weakSelf.lock();
            if (!self) {
                return;
            }
            self->CloseListeningSocket();
            self->closedEvent_->Trigger(self);
        },
        kCloseDescription);
}

void Acceptor::CloseListeningSocket() {
    open_.store(false);
    if (acceptor_.IsOpen()) {
        boost::system::error_code ignored;
        acceptor_.GetAcceptor().close(ignored);
    }
}

void Acceptor::StartAccepting() {
    const std::weak_ptr<Acceptor> weakSelf = shared_from_this();
    // The native acceptor is not thread-safe: it is armed and closed on the strand only.
    strand_->Dispatch(
        [weakSelf] {
            if (auto self = weakSelf.lock()) {
                self->ArmAccept();
            }
        },
        kStartAcceptingDescription);
}

void Acceptor::ArmAccept() {
    auto handler = std::make_shared<AcceptHandler>(weak_from_this(), *ioService_);
    acceptor_.AsyncAccept(handler->socket, [strand = strand_, handler](const boost::system::error_code& error) {
        strand->Dispatch(
            [handler, error] {
                if (auto self = handler->acceptor.lock()) {
                    self->HandleAccept(handler, error);
                }
            },
            kWrappedAcceptDescription);
    });
}

void Acceptor::HandleAccept(const std::shared_ptr<AcceptHandler>& handler, const boost::system::error_code& error) {
    heldSocket_.reset();
    heldSocket_.emplace(std::move(handler->socket));
    if (!acceptor_.IsOpen()) {
        return;
    }
    if (error) {
        TAVRIN_DEBUG_ASSERT(error == boost::asio::error::operation_aborted,
                            "An error occurred on acceptor ["
                                << *this << "] while attempting to perform an async accept. The error message was ["
                                << error.message() << "]. The error code was [" << error.value() << "].");
        return;
    }
    environment::BoostTcpSocket accepted(std::move(*heldSocket_));
    heldSocket_.reset();
    const std::weak_ptr<Acceptor> weakSelf = shared_from_this();
    socketFactory_->AsyncCreateTcpSocket(
        ioService_, options_, std::move(accepted),
        [weakSelf](const boost::system::error_code& creationError, const std::shared_ptr<ISocket>& socket) {
            if (auto self = weakSelf.lock()) {
                self->OnSocketCreated(creationError, socket);
            }
        });
    ArmAccept();
}

void Acceptor::OnSocketCreated(const boost::system::error_code& error, const std::shared_ptr<ISocket>& socket) {
    TAVRIN_REPORT_ACCEPTOR_ERROR(error, "Acceptor", "creating tcp socket");
    if (!socket) {
        // Nothing to register: listeners still learn of a failed connection.
        TAVRIN_DEBUG_ASSERT(error, "The socket factory delivered no socket and no error");
        if (error) {
            acceptEvent_->Trigger(error.value(), error.message(), socket);
        }
        return;
    }
    if (!connectionManager_->TryRegisterTcpSocket(socket)) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to register socket [" << *socket << "]");
        return;
    }
    acceptEvent_->Trigger(error.value(), error.message(), socket);
}

std::unique_ptr<disposable::IDisposable> Acceptor::RegisterAcceptEventHandler(const AcceptListenerType& listener) {
    return acceptEvent_->AddListener(listener, std::string());
}

std::unique_ptr<disposable::IDisposable> Acceptor::RegisterClosedEventHandler(const ClosedListenerType& listener) {
    return closedEvent_->AddListener(listener, std::string());
}

Port Acceptor::GetPort() const {
    if (!open_.load()) {
        throw boost::system::system_error(boost::asio::error::bad_descriptor, "local_endpoint");
    }
    return Port(localEndpoint_.port());
}

void Acceptor::AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) {
    disposables_.AddDisposable(std::move(disposable));
}

std::shared_ptr<IAcceptor> Acceptor::Unwrap() {
    return shared_from_this();
}

}  // namespace network
}  // namespace tavrin
