#pragma once

#include "Common/Memory/Buffer2.h"
#include "Common/Network/IDispatchablePacket.h"
#include "Common/Network/SenderReceiverSocketAddressPair.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace tavrin {
namespace network {

// An intercepted read: the datagram and its address pair, handed to the dispatch function (which
// raises the read event) when the packet is dispatched.
class IncomingPacket : public IDispatchablePacket {
public:
    using DispatchFunctionType =
        std::function<void(memory::Buffer2&&, const std::shared_ptr<SenderReceiverSocketAddressPair>&)>;

    IncomingPacket(DispatchFunctionType&& dispatchFunction, uint64_t sequenceNumber,
                   const environment::ITimeProvider::SteadyClockTimePoint& localTimeStamp,
                   const std::shared_ptr<SenderReceiverSocketAddressPair>& addressPair, memory::Buffer2&& data);

    const memory::Buffer2& GetFirstBuffer() const override { return data_; }
    uint64_t GetTotalSize() const override { return data_.GetTotalSize(); }
    uint64_t GetSequenceNumber() const override { return sequenceNumber_; }
    environment::ITimeProvider::SteadyClockTimePoint GetLocalTimeStamp() const override { return localTimeStamp_; }

    // Hands the data over; std::bad_function_call without a dispatch function.
    void Dispatch() override;

private:
    const DispatchFunctionType dispatchFunction_;
    const uint64_t sequenceNumber_;
    const environment::ITimeProvider::SteadyClockTimePoint localTimeStamp_;
    const std::shared_ptr<SenderReceiverSocketAddressPair> addressPair_;
    memory::Buffer2 data_;
};

}  // namespace network
}  // namespace tavrin
