#include "Common/Network/UdpSocketFactory.h"

#include "Common/System/Checks.h"
#include "Common/Threading/StrandFactory.h"
#include "Network/SocketHandlerAllocator.h"
#include "Network/UdpSocket.h"

namespace tavrin {
namespace network {

UdpSocketFactory::UdpSocketFactory(
    const std::optional<uint64_t>& readConcurrencyMax,
    const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
    const std::shared_ptr<const threading::StrandFactory>& strandFactory,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
    const std::shared_ptr<const event::SingleRegistrationEventHandlerFactory>& singleRegistrationEventHandlerFactory)
    : readConcurrencyMax_(readConcurrencyMax.value_or(1)),
      bufferFactory_(bufferFactory),
      strandFactory_(strandFactory),
      eventHandlerFactory_(eventHandlerFactory),
      singleRegistrationEventHandlerFactory_(singleRegistrationEventHandlerFactory) {
    TAVRIN_CHECK(readConcurrencyMax_ == 1,
                 "Non-default readConcurrencyMax_[" << readConcurrencyMax_ << "] is only valid for glibc.");
}

std::shared_ptr<ISocket> UdpSocketFactory::CreateUdpSocket(const std::shared_ptr<environment::IoService>& ioService,
                                                           const boost::asio::ip::udp::endpoint& localEndpoint,
                                                           const UdpSocketOptions& options,
                                                           const std::optional<uint64_t>& readBufferSize) const {
    auto allocator = std::make_shared<SocketHandlerAllocator>();
    auto strand = strandFactory_->CreateStrand(ioService);
    return std::make_shared<UdpSocket>(options, ioService, localEndpoint, strand, bufferFactory_, allocator,
                                       eventHandlerFactory_, singleRegistrationEventHandlerFactory_, readBufferSize);
}

}  // namespace network
}  // namespace tavrin
