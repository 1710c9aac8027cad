#pragma once

#include "Common/Memory/Buffer2.h"
#include "Common/Network/IDispatchablePacket.h"
#include "Common/Network/ISocket.h"
#include "Common/Network/IpAddress.h"
#include "Common/Network/Port.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace tavrin {
namespace network {

// An intercepted multiple-buffer write: the buffers leave together, handed to the dispatch
// function (which writes them to the wrapped socket) when the packet is dispatched.
class OutgoingMultipleBufferPacket : public IDispatchablePacket {
public:
    using DispatchFunctionType =
        std::function<void(const std::shared_ptr<IpAddress>& address, Port port, std::vector<memory::Buffer2>&& buffers,
                           ISocket::WriteMultipleHandlerType&& handler)>;

    // The time point is when the write was requested. An empty buffer list fails (TavrinException).
    OutgoingMultipleBufferPacket(const environment::ITimeProvider::SteadyClockTimePoint& timePoint,
                                 const std::shared_ptr<IpAddress>& address, Port port,
                                 std::vector<memory::Buffer2>&& buffers, ISocket::WriteMultipleHandlerType&& handler,
                                 uint64_t sequenceNumber, DispatchFunctionType&& dispatchFunction);

    // std::out_of_range once the buffers were dispatched.
    const memory::Buffer2& GetFirstBuffer() const override { return buffers_.at(0); }
    uint64_t GetTotalSize() const override;
    uint64_t GetSequenceNumber() const override { return sequenceNumber_; }
    environment::ITimeProvider::SteadyClockTimePoint GetLocalTimeStamp() const override { return timePoint_; }

    // Hands the buffers and the handler over. A second call fails (TavrinException) and calls
    // nothing; std::bad_function_call without a dispatch function, the buffers kept.
    void Dispatch() override;

private:
    const environment::ITimeProvider::SteadyClockTimePoint timePoint_;
    const std::shared_ptr<IpAddress> address_;
    const Port port_;
    std::vector<memory::Buffer2> buffers_;
    ISocket::WriteMultipleHandlerType handler_;
    const uint64_t sequenceNumber_;
    const DispatchFunctionType dispatchFunction_;
};

}  // namespace network
}  // namespace tavrin
