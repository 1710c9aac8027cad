#pragma once

#include "Network/TcpNoDelayOption.h"
#include "Network/TlsHandshakeType.h"
#include "System/IPrintable.h"

#include <cstdint>
#include <optional>

namespace tavrin {
namespace network {

// Settings of one TCP connection; an absent field means the socket's default (no TLS, Nagle on,
// 64 KiB kernel buffers).
struct TcpSocketOptions : public system::IPrintable {
    std::optional<TcpNoDelayOption> TcpNoDelay;
    std::optional<uint64_t> ReceiveBufferSizeInBytes;
    std::optional<uint64_t> SendBufferSizeInBytes;
    std::optional<network::TlsHandshakeType> TlsHandshakeType;

    // Whether the connection runs TLS, in either role.
    bool IsTlsRequested() const {
        return TlsHandshakeType.has_value() && *TlsHandshakeType != network::TlsHandshakeType::kNone;
    }

    void Print(std::ostream* stream) const override;
};

}  // namespace network
}  // namespace tavrin
