#pragma once

#include "Common/Observable/IObservable.h"
#include "Media/Stream/Switching/Groups/Identifier.h"
#include "Webrtc/ISwitchingStreamStrategy.h"

#include <boost/uuid/uuid.hpp>

#include <chrono>
#include <exception>
#include <memory>

namespace tavrin {
namespace media {
namespace stream {
namespace switching {
namespace groups {

// The input of one group of a groups strategy: a switching strategy that also says when the group
// may be left and hands out the requests to switch its streams, each a delay.
class ISwitchingGroupInputStreamStrategy : public webrtc::ISwitchingStreamStrategy {
public:
    ~ISwitchingGroupInputStreamStrategy() override = default;

    virtual std::shared_ptr<ISwitchingGroupInputStreamStrategy> CloneSwitchingGroupInputStreamStrategy(
        const Identifier& groupId, const boost::uuids::uuid& mediaStreamId,
        const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher,
        const std::shared_ptr<logging::Logger>& logger) const = 0;
    // True when the group may be left now; *delay receives how long its streams still need.
    virtual bool CanSwitchFromThisStreamNow(std::chrono::microseconds* delay) const = 0;
    virtual std::shared_ptr<observable::IObservable<std::chrono::microseconds, std::exception>>
    GetSwitchRequestObservable() const = 0;
};

}  // namespace groups
}  // namespace switching
}  // namespace stream
}  // namespace media
}  // namespace tavrin
