#pragma once

#include "Common/Network/IServer.h"

#include <memory>

#include <boost/optional.hpp>

namespace tavrin {
namespace network {

class IServerFactory {
public:
    virtual ~IServerFactory() = default;

    // A new, stopped server serving the given dispatcher tag.
    virtual std::shared_ptr<IServer> CreateServer(const boost::optional<IServer::DispatcherTagType>& tag) const = 0;
};

}  // namespace network
}  // namespace tavrin
