#pragma once

#include "Common/Memory/Buffer2.h"
#include "Common/Network/IDispatchablePacket.h"
#include "Common/Network/ISocketReaderWriter.h"
#include "Common/Network/IpAddress.h"
#include "Common/Network/Port.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace tavrin {
namespace network {

// An intercepted single-buffer write: the request, handed to the dispatch function (which writes
// it to the wrapped socket) when the packet is dispatched.
class OutgoingSingleBufferPacket : public IDispatchablePacket {
public:
    using DispatchFunctionType = std::function<void(
        const std::optional<std::shared_ptr<IpAddress>>& sourceAddress, const std::shared_ptr<IpAddress>& address,
        Port port, memory::Buffer2&& data, ISocketReaderWriter::WriteHandlerType&& handler)>;

    // The time point is when the write was requested.
    OutgoingSingleBufferPacket(const environment::ITimeProvider::SteadyClockTimePoint& timePoint,
                               const std::optional<std::shared_ptr<IpAddress>>& sourceAddress,
                               const std::shared_ptr<IpAddress>& address, Port port, memory::Buffer2&& data,
                               ISocketReaderWriter::WriteHandlerType&& handler, uint64_t sequenceNumber,
                               DispatchFunctionType&& dispatchFunction);

    const memory::Buffer2& GetFirstBuffer() const override { return data_; }
    uint64_t GetTotalSize() const override { return data_.GetTotalSize(); }
    uint64_t GetSequenceNumber() const override { return sequenceNumber_; }
    environment::ITimeProvider::SteadyClockTimePoint GetLocalTimeStamp() const override { return timePoint_; }

    // Hands the data and the handler over; std::bad_function_call without a dispatch function.
    void Dispatch() override;

private:
    const environment::ITimeProvider::SteadyClockTimePoint timePoint_;
    const std::optional<std::shared_ptr<IpAddress>> sourceAddress_;
    const std::shared_ptr<IpAddress> address_;
    const Port port_;
    memory::Buffer2 data_;
    ISocketReaderWriter::WriteHandlerType handler_;
    const uint64_t sequenceNumber_;
    const DispatchFunctionType dispatchFunction_;
};

}  // namespace network
}  // namespace tavrin
