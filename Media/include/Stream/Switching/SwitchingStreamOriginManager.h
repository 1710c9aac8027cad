#pragma once

#include "Common/Threading/ThreadAsserter.h"
#include "Media/Stream/Switching/ISwitchingStreamOriginManager.h"

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace tavrin {
namespace webrtc {
class IStreamManager;
}  // namespace webrtc
namespace media {
namespace stream {
namespace switching {

class SwitchingStreamOriginFactory;

// Issues switching stream identifiers from 1, one per creation; an identifier is never issued twice.
// Keeps each stream's input data and output until it is deleted. Confined to one thread.
class SwitchingStreamOriginManager final : public ISwitchingStreamOriginManager {
public:
    SwitchingStreamOriginManager(const std::shared_ptr<webrtc::IStreamManager>& streamManager,
                                 const std::shared_ptr<SwitchingStreamOriginFactory>& switchingStreamOriginFactory);
    ~SwitchingStreamOriginManager() override;

    SwitchingStreamIdentifier Create() override;
    void Delete(const SwitchingStreamIdentifier& identifier) override;
    void SetInputData(const SwitchingStreamIdentifier& identifier, SwitchingStreamData&& data) override;
    const SwitchingStreamData& GetInputData(const SwitchingStreamIdentifier& identifier) const override;
    const std::shared_ptr<webrtc::IStreamOrigin>& GetOutput(const SwitchingStreamIdentifier& identifier) const override;

    const std::shared_ptr<webrtc::IStreamManager>& GetStreamManager() const { return streamManager_; }
    const std::shared_ptr<SwitchingStreamOriginFactory>& GetSwitchingStreamOriginFactory() const {
        return switchingStreamOriginFactory_;
    }

private:
    struct InternalData {
        SwitchingStreamData inputData;
        std::shared_ptr<webrtc::IStreamOrigin> output;
    };

    const InternalData& Find(const SwitchingStreamIdentifier& identifier, const char* signature, int line) const;

    const std::shared_ptr<webrtc::IStreamManager> streamManager_;
    const std::shared_ptr<SwitchingStreamOriginFactory> switchingStreamOriginFactory_;
    threading::ThreadAsserter threadAsserter_;
    std::unordered_map<SwitchingStreamIdentifier, std::unique_ptr<InternalData>> internalDataByIdentifier_;
    uint32_t nextIdentifier_ = 1;
};

}  // namespace switching
}  // namespace stream
}  // namespace media
}  // namespace tavrin
