#pragma once

#include "Common/Threading/ThreadAsserter.h"
#include "Media/Stream/Switching/ISwitchingStreamOriginManager.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace webrtc {
class IStreamManager;
}  // namespace webrtc
namespace media {
namespace stream {
namespace switching {

class SwitchingStreamOriginFactory;

// Issues switching stream identifiers from 1, one per creation; an identifier is never issued twice.
// Confined to one thread.
class SwitchingStreamOriginManager final : public ISwitchingStreamOriginManager {
public:
    SwitchingStreamOriginManager(const std::shared_ptr<webrtc::IStreamManager>& streamManager,
                                 const std::shared_ptr<SwitchingStreamOriginFactory>& switchingStreamOriginFactory)
        : streamManager_(streamManager), switchingStreamOriginFactory_(switchingStreamOriginFactory) {}

    SwitchingStreamIdentifier Create() override;

    const std::shared_ptr<webrtc::IStreamManager>& GetStreamManager() const { return streamManager_; }
    const std::shared_ptr<SwitchingStreamOriginFactory>& GetSwitchingStreamOriginFactory() const {
        return switchingStreamOriginFactory_;
    }

private:
    threading::ThreadAsserter threadAsserter_;
    const std::shared_ptr<webrtc::IStreamManager> streamManager_;
    const std::shared_ptr<SwitchingStreamOriginFactory> switchingStreamOriginFactory_;
    uint32_t nextIdentifier_ = 1;
};

}  // namespace switching
}  // namespace stream
}  // namespace media
}  // namespace tavrin
