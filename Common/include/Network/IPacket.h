#pragma once

#include "Common/Environment/ITimeProvider.h"

#include <cstdint>

namespace tavrin {
namespace memory {
class Buffer2;
}  // namespace memory

namespace network {

// One intercepted read or write, as the network-condition strategies see it.
class IPacket {
public:
    virtual ~IPacket() = default;

    // The first buffer, by which filters classify the packet (RTP, RTCP, ...).
    virtual const memory::Buffer2& GetFirstBuffer() const = 0;
    // Payload bytes over all buffers.
    virtual uint64_t GetTotalSize() const = 0;
    // The packet's number in its direction.
    virtual uint64_t GetSequenceNumber() const = 0;
    // When the packet was intercepted.
    virtual environment::ITimeProvider::SteadyClockTimePoint GetLocalTimeStamp() const = 0;
};

}  // namespace network
}  // namespace tavrin
