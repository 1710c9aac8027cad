#pragma once

#include "Environment/IoService.h"
#include "Environment/PreIoServiceWorkHandler.h"

#include <string>
#include <utility>

#include <boost/asio/ip/tcp.hpp>

namespace tavrin {
namespace environment {

// The TCP host resolver of a loop. The system lookup runs on the resolver's own background thread;
// its completion passes the loop's hook and then reaches the handler unchanged.
class BoostResolver {
public:
    using ResolverType = boost::asio::ip::tcp::resolver;
    using ResultsType = ResolverType::results_type;

    static constexpr const char* kAsyncResolveDescription = "BoostResolver::AsyncResolve";

    explicit BoostResolver(IoService& ioService)
        : preIoServiceWorkProvider_(&ioService.GetPreIoServiceWorkProvider()), resolver_(ioService.GetIoContext()) {}

    // handler(const boost::system::error_code&, ResultsType)
    template <typename Handler>
    void AsyncResolve(const std::string& host, const std::string& service, ResolverType::flags hints,
                      Handler&& handler) {
        resolver_.async_resolve(host, service, hints,
                                MakePreIoServiceWorkHandler(preIoServiceWorkProvider_, kAsyncResolveDescription,
                                                            std::forward<Handler>(handler)));
    }

    // Pending lookups complete with operation_aborted.
    void Cancel() { resolver_.cancel(); }

    ResolverType& GetResolver() { return resolver_; }

private:
    const IoService::PreIoServiceWorkProvider* preIoServiceWorkProvider_;
    ResolverType resolver_;
};

}  // namespace environment
}  // namespace tavrin
