/*
 * Turns a URL into a buffer stream over a socket: tcp connects to the server it names, udp binds
 * to the address it gives. A URL that cannot be used raises a debug assertion and gives an empty
 * result, while a TCP server that cannot be reached is logged and also gives an empty result.
 * Failures while the UDP socket is set up are not caught here, so the constructor's exception
 * reaches the caller.
 */
#include "Common/Network/SocketBufferReaderWriterFactory.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/System/Checks.h"
#include "Common/System/TavrinException.h"
#include "Network/MulticastInterfaceSelector.h"
#include "Network/SocketBufferReaderWriter.h"
#include "Network/TcpSocketBufferReaderWriter.h"

#include <Poco/Exception.h>
#include <Poco/Net/IPAddress.h>
#include <Poco/Net/SocketAddress.h>
#include <Poco/URI.h>

#include <optional>

namespace tavrin {
namespace network {

SocketBufferReaderWriterFactory::SocketBufferReaderWriterFactory(
    const std::shared_ptr<logging::Logger>& logger, const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
    const UdpSocketOptions& udpSocketOptions)
    : logger_(logger), bufferFactory_(bufferFactory), udpSocketOptions_(udpSocketOptions) {}

boost::optional<std::shared_ptr<memory::IBufferReaderWriter>> SocketBufferReaderWriterFactory::TryCreateReaderWriter(
    const std::string& url, bool) const {
    // Tested before parsing, because Poco::URI accepts text such as "a/b" as a relative reference
    // and would not throw.
    if (url.find("://") == std::string::npos) {
        TAVRIN_DEBUG_ASSERT(false, "URL [" << url << "] should contain the scheme");
        return boost::none;
    }
    Poco::URI uri;
    try {
        uri = Poco::URI(url);
    } catch (const Poco::Exception& exception) {
        TAVRIN_DEBUG_ASSERT(false, "Failed to parse URL with an error message [" << exception.displayText() << "]");
        return boost::none;
    }
    const std::string& scheme = uri.getScheme();
    if (scheme == "tcp") {
        return TryConnect(uri, url);
    }
    if (scheme != "udp") {
        TAVRIN_DEBUG_ASSERT(false, "Failed to parse the scheme from URL [" << url << "]");
        return boost::none;
    }
    Poco::Net::IPAddress address;
    if (!Poco::Net::IPAddress::tryParse(uri.getHost(), address)) {
        TAVRIN_DEBUG_ASSERT(false, "Failed to parse the IP address [" << uri.getHost() << "] from URL [" << url << "]");
        return boost::none;
    }
    std::optional<Poco::Net::NetworkInterface> networkInterface;
    if (address.isMulticast()) {
        try {
            networkInterface = MulticastInterfaceSelector::TryFindFirstEligibleInterface(address);
        } catch (const Poco::Exception& exception) {
            TAVRIN_DEBUG_ASSERT(false, "Failed to find the first network interface for the group IP address ["
                                           << address.toString() << "] with an error message ["
                                           << exception.displayText() << "]");
        }
        // Reached both when the search found nothing and when it threw, since an exception leaves
        // the optional empty.
        if (!networkInterface) {
            TAVRIN_DEBUG_ASSERT(false, "No multicast-eligible network interface found for the group IP address ["
                                           << address.toString() << "] of URL [" << url << "]");
            return boost::none;
        }
    }
    // The URI keeps the port as given; a URL without one has port 0, so the system picks it.
    auto bindAddress = std::make_unique<Poco::Net::SocketAddress>(address, uri.getPort());
    // No read length is given, so it follows from the interface: the MTU for a multicast group,
    // and 1500 for a unicast address, where networkInterface is empty.
    return std::shared_ptr<memory::IBufferReaderWriter>(std::make_shared<SocketBufferReaderWriter>(
        logger_, bufferFactory_, std::move(bindAddress), udpSocketOptions_, networkInterface, std::nullopt));
}

boost::optional<std::shared_ptr<memory::IBufferReaderWriter>> SocketBufferReaderWriterFactory::TryConnect(
    const Poco::URI& uri, const std::string& url) const {
    // A client needs a real port to connect to, so 0 is refused here, although the UDP branch
    // accepts it for binding.
    if (uri.getHost().empty() || uri.getPort() == 0) {
        TAVRIN_DEBUG_ASSERT(false, "URL [" << url << "] should name the server's host and port");
        return boost::none;
    }
    // The server may be down or refuse: that is the remote side's state, not a fault of ours.
    try {
        // Building the address from a host name resolves it and can throw, which is why it stands
        // inside the try block and why the second handler speaks of resolving.
        const Poco::Net::SocketAddress server(uri.getHost(), uri.getPort());
        return std::shared_ptr<memory::IBufferReaderWriter>(
            std::make_shared<TcpSocketBufferReaderWriter>(bufferFactory_, server));
    } catch (const system::TavrinException& exception) {
        TAVRIN_LOG(logger_, Error) << exception.what();
    } catch (const Poco::Exception& exception) {
        TAVRIN_LOG(logger_, Error) << "Failed to resolve the server of URL [" << url << "]. Error message: ["
                                   << exception.displayText() << "]";
    }
    return boost::none;
}

}  // namespace network
}  // namespace tavrin
