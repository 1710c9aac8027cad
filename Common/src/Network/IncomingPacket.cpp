/*
 * Holds a received datagram until it is dispatched, then passes it with its address pair to the
 * stored function.
 */
#include "Network/IncomingPacket.h"

#include <utility>

namespace tavrin {
namespace network {

IncomingPacket::IncomingPacket(DispatchFunctionType&& dispatchFunction, uint64_t sequenceNumber,
                               const environment::ITimeProvider::SteadyClockTimePoint& localTimeStamp,
                               const std::shared_ptr<SenderReceiverSocketAddressPair>& addressPair,
                               memory::Buffer2&& data)
    : dispatchFunction_(std::move(dispatchFunction)),
      sequenceNumber_(sequenceNumber),
      localTimeStamp_(localTimeStamp),
      addressPair_(addressPair),
      data_(std::move(data)) {}

void IncomingPacket::Dispatch() {
    if (!dispatchFunction_) {
        throw std::bad_function_call();
    }
    // The buffer is offered as an rvalue, so a packet is meant for one dispatch; afterwards
    // GetFirstBuffer and GetTotalSize may no longer describe the datagram.
    dispatchFunction_(std::move(data_), addressPair_);
}

}  // namespace network
}  // namespace tavrin
