#pragma once

#include "Common/Threading/ThreadAsserter.h"
#include "Media/Stream/Transcoder/IManager.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace webrtc {
class IStreamManager;
}  // namespace webrtc
namespace media {
namespace stream {
namespace transcoder {

class Factory;

// Issues transcoder identifiers from 1, one per creation; an identifier is never issued twice.
// Confined to one thread.
class Manager final : public IManager {
public:
    Manager(const std::shared_ptr<webrtc::IStreamManager>& streamManager, const std::shared_ptr<Factory>& factory)
        : streamManager_(streamManager), factory_(factory) {}

    Identifier CreateTranscoder() override;

    const std::shared_ptr<webrtc::IStreamManager>& GetStreamManager() const { return streamManager_; }
    const std::shared_ptr<Factory>& GetFactory() const { return factory_; }

private:
    threading::ThreadAsserter threadAsserter_;
    const std::shared_ptr<webrtc::IStreamManager> streamManager_;
    const std::shared_ptr<Factory> factory_;
    uint32_t nextIdentifier_ = 1;
};

}  // namespace transcoder
}  // namespace stream
}  // namespace media
}  // namespace tavrin
