#pragma once

#include "Common/Network/TcpNoDelayOption.h"
#include "Common/Network/TlsHandshakeType.h"
#include "Common/System/IPrintable.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tavrin {
namespace network {

// Settings of one TCP connection; an absent field leaves the system's choice (plain TCP for the
// handshake type).
struct TcpSocketOptions : public system::IPrintable {
    std::optional<TcpNoDelayOption> TcpNoDelay;
    std::optional<uint64_t> ReceiveBufferSizeInBytes;
    std::optional<uint64_t> SendBufferSizeInBytes;
    std::optional<network::TlsHandshakeType> TlsHandshakeType;
    // For a TLS client: the host name of the caller's URI. The server's certificate must name that host
    // (and the name goes out as SNI); without one it must name the address connected to.
    std::optional<std::string> TlsServerName;

    ~TcpSocketOptions() override = default;

    void Print(std::ostream* stream) const override;
};

}  // namespace network
}  // namespace tavrin
