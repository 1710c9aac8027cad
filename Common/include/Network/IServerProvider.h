#pragma once

#include "Common/Network/IServer.h"
#include "Common/System/IPrintable.h"
#include "Common/Threading/IWorkloadProvider.h"

#include <chrono>
#include <map>
#include <memory>

#include <boost/optional.hpp>

namespace tavrin {
namespace network {

// Keeps at most one server per dispatcher tag, created on demand and held only while it is used.
class IServerProvider : public system::IPrintable {
public:
    using WorkloadsType = std::map<std::chrono::microseconds, threading::IWorkloadProvider::Workload>;
    using WorkloadsByDispatcherType = std::map<IServer::DispatcherTagType, WorkloadsType>;

    ~IServerProvider() override = default;

    virtual bool TryGetServer(std::shared_ptr<IServer>* out,
                              const boost::optional<IServer::DispatcherTagType>& dispatcherTag) = 0;
    // Creates and starts a server for the tag (a new tag when none is given); false when the tag has one.
    virtual bool TryCreateServer(std::shared_ptr<IServer>* out,
                                 const boost::optional<IServer::DispatcherTagType>& dispatcherTag) = 0;
    virtual bool TryGetFirstServer(std::shared_ptr<IServer>* out) const = 0;
    virtual WorkloadsByDispatcherType GetWorkloadsByDispatcher(
        const boost::optional<IServer::DispatcherTagType>& dispatcherTag) const = 0;
    // Stops every live server and waits for its loop, one after the other.
    virtual void Stop() const = 0;
};

}  // namespace network
}  // namespace tavrin
