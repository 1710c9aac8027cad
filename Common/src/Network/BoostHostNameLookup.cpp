#include "Network/BoostHostNameLookup.h"

#include <utility>

namespace tavrin {
namespace network {

BoostHostNameLookup::BoostHostNameLookup(const std::shared_ptr<environment::IoService>& ioService)
    : ioService_(ioService), resolver_(*ioService) {}

void BoostHostNameLookup::AsyncResolve(const std::string& hostName, HandlerType&& handler) {
    resolver_.AsyncResolve(hostName, std::string(), boost::asio::ip::resolver_base::numeric_service,
                           [handler = std::move(handler)](const boost::system::error_code& error,
                                                          const environment::BoostResolver::ResultsType& results) {
                               std::vector<boost::asio::ip::address> addresses;
                               if (!error) {
                                   addresses.reserve(results.size());
                                   for (const auto& entry : results) {
                                       addresses.push_back(entry.endpoint().address());
                                   }
                               }
                               handler(error, addresses);
                           });
}

void BoostHostNameLookup::Cancel() {
    resolver_.Cancel();
}

}  // namespace network
}  // namespace tavrin
