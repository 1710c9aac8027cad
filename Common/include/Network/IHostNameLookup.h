#pragma once

#include <functional>
#include <string>
#include <vector>

#include <boost/asio/ip/address.hpp>
#include <boost/system/error_code.hpp>

namespace tavrin {
namespace network {

// The asynchronous host-name lookup beneath a resolver: the system resolver, or a stand-in in tests.
// Used from one strand only.
class IHostNameLookup {
public:
    // The addresses in the system's order, duplicates kept; called once per lookup.
    using HandlerType = std::function<void(const boost::system::error_code& error,
                                           const std::vector<boost::asio::ip::address>& addresses)>;

    virtual ~IHostNameLookup() = default;

    virtual void AsyncResolve(const std::string& hostName, HandlerType&& handler) = 0;
    // Pending lookups complete with operation_aborted.
    virtual void Cancel() = 0;
};

}  // namespace network
}  // namespace tavrin
