#include "Common/Network/UdpSocketOptions.h"

#include <ostream>

namespace tavrin {
namespace network {
namespace {

void UdpSocketOptionsPrintOptional(std::ostream& stream, const std::optional<uint64_t>& value) {
    if (value) {
        stream << *value;
    } else {
        stream << "N/A";
    }
}

}  // namespace

void UdpSocketOptions::Print(std::ostream* stream) const {
    *stream << "UdpSocketOptions[ReceiveBufferSizeInBytes=";
    UdpSocketOptionsPrintOptional(*stream, ReceiveBufferSizeInBytes);
    *stream << ", SendBufferSizeInBytes=";
    UdpSocketOptionsPrintOptional(*stream, SendBufferSizeInBytes);
    *stream << "]";
}

}  // namespace network
}  // namespace tavrin
