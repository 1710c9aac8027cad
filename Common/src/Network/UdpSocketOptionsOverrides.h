#pragma once

#include <cstdint>
#include <memory>

namespace tavrin {
namespace logging {
class Logger;
}

namespace network {

// Kernel buffer sizes of UDP sockets replaced from the environment
// (TAVRIN_UDP_SEND_BUFFER_OVERRIDE, TAVRIN_UDP_RECEIVE_BUFFER_OVERRIDE): a decimal byte count up to
// the largest value the kernel option takes. A value that is not such a number is refused with an
// Error line and the given size is kept.
class UdpSocketOptionsOverrides {
public:
    static constexpr const char* kSendBufferOverrideVariable = "TAVRIN_UDP_SEND_BUFFER_OVERRIDE";
    static constexpr const char* kReceiveBufferOverrideVariable = "TAVRIN_UDP_RECEIVE_BUFFER_OVERRIDE";

    static uint64_t GetSendBufferSizeInBytes(uint64_t defaultBytes, const std::shared_ptr<logging::Logger>& logger);
    static uint64_t GetReceiveBufferSizeInBytes(uint64_t defaultBytes, const std::shared_ptr<logging::Logger>& logger);
};

}  // namespace network
}  // namespace tavrin
