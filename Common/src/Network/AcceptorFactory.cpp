#include "Common/Network/AcceptorFactory.h"

#include "Common/Threading/StrandFactory.h"
#include "Network/Acceptor.h"

namespace tavrin {
namespace network {

AcceptorFactory::AcceptorFactory(const std::shared_ptr<ISocketFactory>& socketFactory,
                                 const std::shared_ptr<const threading::StrandFactory>& strandFactory,
                                 const std::shared_ptr<threading::ThreadFactory>& threadFactory,
                                 const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                                 const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory)
    : socketFactory_(socketFactory),
      strandFactory_(strandFactory),
      threadFactory_(threadFactory),
      disposableFactory_(disposableFactory),
      eventHandlerFactory_(eventHandlerFactory) {}

std::shared_ptr<IAcceptor> AcceptorFactory::CreateAcceptor(const std::shared_ptr<environment::IoService>& ioService,
                                                           const std::shared_ptr<ConnectionManager>& connectionManager,
                                                           const boost::asio::ip::tcp::endpoint& endpoint,
                                                           const TcpSocketOptions& options) const {
    auto strand = strandFactory_->CreateStrand(ioService);
    return std::make_shared<Acceptor>(endpoint, options, ioService, strand, socketFactory_, connectionManager,
                                      threadFactory_, disposableFactory_, eventHandlerFactory_);
}

}  // namespace network
}  // namespace tavrin
