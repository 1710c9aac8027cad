#pragma once

#include "Common/Network/IHostNameLookup.h"
#include "Environment/BoostResolver.h"

#include <memory>

namespace tavrin {
namespace network {

// Looks host names up through the system resolver of a loop: any address family, stream sockets
// over TCP, numeric service only.
class BoostHostNameLookup : public IHostNameLookup {
public:
    explicit BoostHostNameLookup(const std::shared_ptr<environment::IoService>& ioService);

    void AsyncResolve(const std::string& hostName, HandlerType&& handler) override;
    void Cancel() override;

private:
    const std::shared_ptr<environment::IoService> ioService_;
    environment::BoostResolver resolver_;
};

}  // namespace network
}  // namespace tavrin
