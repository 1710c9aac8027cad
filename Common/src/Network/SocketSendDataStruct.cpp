#include "Common/Network/SocketSendDataStruct.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace network {

SocketSendDataStruct::SocketSendDataStruct(const TimePoint& timePoint,
                                           const std::optional<std::shared_ptr<IpAddress>>& sourceAddress,
                                           const std::shared_ptr<IpAddress>& address, Port port, memory::Buffer2&& data,
                                           ISocketReaderWriter::WriteHandlerType&& handler)
    : Time(timePoint),
      SourceAddress(sourceAddress),
      Address(address),
      DestinationPort(port),
      Data(std::move(data)),
      Handler(std::move(handler)) {}

SocketSendDataStruct::SocketSendDataStruct(const TimePoint& timePoint, const std::shared_ptr<IpAddress>& address,
                                           Port port, std::vector<memory::Buffer2>&& buffers,
                                           ISocket::WriteMultipleHandlerType&& handler)
    : Time(timePoint),
      Address(address),
      DestinationPort(port),
      Buffers(std::move(buffers)),
      MultipleHandler(std::move(handler)) {
    TAVRIN_CHECK(!Buffers->empty(), "Buffers vector size must be greater than 0!");
}

}  // namespace network
}  // namespace tavrin
