#include "Network/AllowDestructionServerDecorator.h"

namespace tavrin {
namespace network {

AllowDestructionServerDecorator::AllowDestructionServerDecorator(const std::shared_ptr<IServer>& server)
    : server_(server) {}

AllowDestructionServerDecorator::~AllowDestructionServerDecorator() {
    // The disposal action stops the server and waits for it, so it runs while the server is held.
    disposable_.reset();
}

void AllowDestructionServerDecorator::SetDisposable(std::unique_ptr<disposable::IDisposable> disposable) {
    disposable_ = std::move(disposable);
}

void AllowDestructionServerDecorator::Print(std::ostream* stream) const {
    *stream << "AllowDestructionServerDecorator[" << *server_ << "]";
}

void AllowDestructionServerDecorator::Dispatch(std::function<void()>&& work, const char* description) {
    server_->Dispatch(std::move(work), description);
}

void AllowDestructionServerDecorator::Post(std::function<void()>&& work, const char* description) {
    server_->Post(std::move(work), description);
}

bool AllowDestructionServerDecorator::RunningInThisThread() const {
    return server_->RunningInThisThread();
}

bool AllowDestructionServerDecorator::IsThreadSafe() const {
    return server_->IsThreadSafe();
}

const void* AllowDestructionServerDecorator::GetDispatcherId() const {
    return server_->GetDispatcherId();
}

const void* AllowDestructionServerDecorator::GetUnderlyingDispatcherId() const {
    return server_->GetUnderlyingDispatcherId();
}

bool AllowDestructionServerDecorator::TryCreateUdpSocket(const std::shared_ptr<IpAddress>& address,
                                                         const UdpSocketOptions& options,
                                                         std::shared_ptr<ISocket>* out) {
    return server_->TryCreateUdpSocket(address, options, out);
}

bool AllowDestructionServerDecorator::TryCreateUdpSocket(const std::shared_ptr<IpAddress>& address, const Port& port,
                                                         const UdpSocketOptions& options,
                                                         std::shared_ptr<ISocket>* out) {
    return server_->TryCreateUdpSocket(address, port, options, out);
}

std::shared_ptr<ConnectionManager> AllowDestructionServerDecorator::GetUdpSocketConnectionManager() const {
    return server_->GetUdpSocketConnectionManager();
}

void AllowDestructionServerDecorator::Start() {
    server_->Start();
}

void AllowDestructionServerDecorator::WaitOnExit() {
    server_->WaitOnExit();
}

void AllowDestructionServerDecorator::Stop() {
    server_->Stop();
}

bool AllowDestructionServerDecorator::IsRunning() const {
    return server_->IsRunning();
}

std::shared_ptr<threading::IFuture<void>> AllowDestructionServerDecorator::GetAllDestructionFutures() const {
    return server_->GetAllDestructionFutures();
}

std::unique_ptr<disposable::IDisposable> AllowDestructionServerDecorator::RegisterServerShutdownHandler(
    const ShutdownHandlerType& handler) {
    return server_->RegisterServerShutdownHandler(handler);
}

boost::optional<IServer::DispatcherTagType> AllowDestructionServerDecorator::GetDispatcherTag() const {
    return server_->GetDispatcherTag();
}

std::shared_ptr<threading::WorkloadMeter> AllowDestructionServerDecorator::GetWorkloadMeter() const {
    return server_->GetWorkloadMeter();
}

std::shared_ptr<ConnectionManager> AllowDestructionServerDecorator::GetTcpSocketConnectionManager() const {
    return server_->GetTcpSocketConnectionManager();
}

std::shared_ptr<ConnectionManager> AllowDestructionServerDecorator::GetAcceptorConnectionManager() const {
    return server_->GetAcceptorConnectionManager();
}

bool AllowDestructionServerDecorator::TryCreateTcpSocket(const std::shared_ptr<IpAddress>& address, const Port& port,
                                                         const TcpSocketOptions& options,
                                                         std::shared_ptr<ISocket>* out) {
    return server_->TryCreateTcpSocket(address, port, options, out);
}

std::shared_ptr<IAcceptor> AllowDestructionServerDecorator::CreateAcceptor(const std::shared_ptr<IpAddress>& address,
                                                                           const Port& port,
                                                                           const TcpSocketOptions& options) {
    return server_->CreateAcceptor(address, port, options);
}

std::shared_ptr<environment::ITimer> AllowDestructionServerDecorator::CreateTimer(
    const std::chrono::microseconds& initialTimeout, const std::chrono::microseconds& repeatTimeout,
    const char* description) {
    return server_->CreateTimer(initialTimeout, repeatTimeout, description);
}

std::shared_ptr<environment::ITimer> AllowDestructionServerDecorator::CreateTimer(
    const std::chrono::microseconds& timeout, const char* description) {
    return server_->CreateTimer(timeout, description);
}

std::shared_ptr<IResolver> AllowDestructionServerDecorator::CreateResolver() const {
    return server_->CreateResolver();
}

std::shared_ptr<threading::IDispatcher> AllowDestructionServerDecorator::CreateStrandBasedDispatcher() {
    return server_->CreateStrandBasedDispatcher();
}

}  // namespace network
}  // namespace tavrin
