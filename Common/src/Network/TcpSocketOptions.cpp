#include "Common/Network/TcpSocketOptions.h"

#include <ostream>

namespace tavrin {
namespace network {
namespace {

template <typename T>
void PrintOptional(std::ostream& stream, const std::optional<T>& value) {
    if (value) {
        stream << *value;
    } else {
        stream << "N/A";
    }
}

}  // namespace

void TcpSocketOptions::Print(std::ostream* stream) const {
    *stream << "TcpSocketOptions[ReceiveBufferSizeInBytes=";
    PrintOptional(*stream, ReceiveBufferSizeInBytes);
    *stream << ", SendBufferSizeInBytes=";
    PrintOptional(*stream, SendBufferSizeInBytes);
    *stream << ", TcpNoDelay=";
    PrintOptional(*stream, TcpNoDelay);
    *stream << ", TlsHandshakeType=";
    PrintOptional(*stream, TlsHandshakeType);
    *stream << "]";
}

}  // namespace network
}  // namespace tavrin
