#include "Network/OutgoingMultipleBufferPacket.h"

#include "Common/System/Checks.h"

#include <utility>

namespace tavrin {
namespace network {

OutgoingMultipleBufferPacket::OutgoingMultipleBufferPacket(
    const environment::ITimeProvider::SteadyClockTimePoint& timePoint, const std::shared_ptr<IpAddress>& address,
    Port port, std::vector<memory::Buffer2>&& buffers, ISocket::WriteMultipleHandlerType&& handler,
    uint64_t sequenceNumber, DispatchFunctionType&& dispatchFunction)
    : timePoint_(timePoint),
      address_(address),
      port_(port),
      buffers_(std::move(buffers)),
      handler_(std::move(handler)),
      sequenceNumber_(sequenceNumber),
      dispatchFunction_(std::move(dispatchFunction)) {
    TAVRIN_CHECK(!buffers_.empty(), "Buffers vector size must be greater than 0!");
}

uint64_t OutgoingMultipleBufferPacket::GetTotalSize() const {
    uint64_t total = 0;
    for (const auto& buffer : buffers_) {
        total += buffer.GetTotalSize();
    }
    return total;
}

void OutgoingMultipleBufferPacket::Dispatch() {
    // An empty list can only mean an earlier Dispatch took it.
    TAVRIN_CHECK(!buffers_.empty(), "Dispatching buffer vector more than once!");
    if (!dispatchFunction_) {
        throw std::bad_function_call();
    }
    // Taken out first, so the list is empty afterwards whatever the function does with it.
    std::vector<memory::Buffer2> buffers = std::move(buffers_);
    buffers_.clear();
    dispatchFunction_(address_, port_, std::move(buffers), std::move(handler_));
}

}  // namespace network
}  // namespace tavrin
