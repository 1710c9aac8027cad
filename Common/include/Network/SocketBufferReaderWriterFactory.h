#pragma once

#include "Common/Memory/IBufferReaderWriterFactory.h"
#include "Common/Network/UdpSocketOptions.h"

#include <memory>
#include <string>

namespace Poco {
class URI;
}

namespace tavrin {
namespace logging {
class Logger;
}
namespace memory {
class BufferFactory;
}

namespace network {

// Opens "udp://<address>[:<port>]" URLs as blocking buffer readers, one datagram per block. The host
// must be a literal IPv4 address or a bracketed IPv6 address; a multicast group is joined on the
// first eligible interface; a socket that cannot be set up throws TavrinException.
// Opens "tcp://<host>:<port>" URLs as a connection to that server, read as a byte stream until the
// server closes it; a server that cannot be reached is logged at error and gives an empty result.
// Any other URL is refused (logged, empty result).
class SocketBufferReaderWriterFactory final : public memory::IBufferReaderWriterFactory {
public:
    SocketBufferReaderWriterFactory(const std::shared_ptr<logging::Logger>& logger,
                                    const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                                    const UdpSocketOptions& udpSocketOptions);

    // The flag has no meaning for sockets.
    boost::optional<std::shared_ptr<memory::IBufferReaderWriter>> TryCreateReaderWriter(const std::string& url,
                                                                                        bool flag) const override;

private:
    boost::optional<std::shared_ptr<memory::IBufferReaderWriter>> TryConnect(const Poco::URI& uri,
                                                                             const std::string& url) const;

    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const UdpSocketOptions udpSocketOptions_;
};

}  // namespace network
}  // namespace tavrin
