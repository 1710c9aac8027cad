#include "Network/OutgoingSingleBufferPacket.h"

#include <utility>

namespace tavrin {
namespace network {

OutgoingSingleBufferPacket::OutgoingSingleBufferPacket(
    const environment::ITimeProvider::SteadyClockTimePoint& timePoint,
    const std::optional<std::shared_ptr<IpAddress>>& sourceAddress, const std::shared_ptr<IpAddress>& address,
    Port port, memory::Buffer2&& data, ISocketReaderWriter::WriteHandlerType&& handler, uint64_t sequenceNumber,
    DispatchFunctionType&& dispatchFunction)
    : timePoint_(timePoint),
      sourceAddress_(sourceAddress),
      address_(address),
      port_(port),
      data_(std::move(data)),
      handler_(std::move(handler)),
      sequenceNumber_(sequenceNumber),
      dispatchFunction_(std::move(dispatchFunction)) {}

void OutgoingSingleBufferPacket::Dispatch() {
    if (!dispatchFunction_) {
        throw std::bad_function_call();
    }
    dispatchFunction_(sourceAddress_, address_, port_, std::move(data_), std::move(handler_));
}

}  // namespace network
}  // namespace tavrin
