#pragma once

#include "Protocol/Rtcp/IRtcpStatisticsUpdater.h"

#include <functional>
#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {

// The statistics updaters of one RTCP handling, by the packets they take.
class IRtcpStatisticsRetriever {
public:
    virtual ~IRtcpStatisticsRetriever() = default;

    // Calls the function for each updater stored under the key.
    virtual void Visit(const IRtcpStatisticsUpdater::PayloadTypeKey& key,
                       const std::function<void(const std::shared_ptr<IRtcpStatisticsUpdater>&)>& function) const = 0;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
