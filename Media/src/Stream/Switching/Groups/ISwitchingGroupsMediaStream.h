#pragma once

#include "Common/Observable/IObservable.h"
#include "Stream/Switching/Groups/ISwitchingGroupInputStreamStrategy.h"

#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>

namespace tavrin {
namespace media {
class ISynchronizationService;
namespace stream {
namespace switching {
namespace groups {

// Binds the inputs of one group of one outgoing media stream (its audio and its video, say): one
// synchronization service over them all, one switching master that leads every group switch, and
// the delays by which the others follow it.
class ISwitchingGroupsMediaStream {
public:
    virtual ~ISwitchingGroupsMediaStream() = default;

    virtual std::shared_ptr<ISwitchingGroupInputStreamStrategy> RegisterGroupInputStream(
        const std::shared_ptr<webrtc::ISwitchingStreamStrategy>& strategy) = 0;
    // Built at the first call; from then on no input may register.
    virtual std::shared_ptr<ISynchronizationService> GetSynchronizationService() = 0;
    virtual void NotifyOfGroupInputStreamDeletion(uint64_t index) = 0;
    // Only the master may switch; it then sends every other input the delay it lags behind by.
    virtual bool CanSwitchFromGroupInputStream(uint64_t index, std::chrono::microseconds* delay) = 0;
    virtual std::shared_ptr<observable::IObservable<std::chrono::microseconds, std::exception>>
    GetSwitchRequestObservable(uint64_t index) const = 0;
};

}  // namespace groups
}  // namespace switching
}  // namespace stream
}  // namespace media
}  // namespace tavrin
