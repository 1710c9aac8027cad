#pragma once

#include "Common/Threading/ThreadAsserter.h"
#include "Media/Stream/Transcoder/IManager.h"

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace tavrin {
namespace webrtc {
class IStreamManager;
}  // namespace webrtc
namespace media {
namespace stream {
namespace transcoder {

class Factory;

// Issues transcoder identifiers from 1, one per creation; an identifier is never issued twice while
// its transcoder exists. Initialising converts through the factory and registers the output with the
// stream manager, which keeps it registered for as long as it lives. Confined to one thread.
class Manager final : public IManager {
public:
    Manager(const std::shared_ptr<webrtc::IStreamManager>& streamManager, const std::shared_ptr<Factory>& factory)
        : streamManager_(streamManager), factory_(factory) {}

    Identifier CreateTranscoder() override;
    bool TryDeleteTranscoder(const Identifier& identifier) override;
    bool TryInitializeTranscoder(const Identifier& identifier, const std::shared_ptr<webrtc::IStreamOrigin>& origin,
                                 const std::shared_ptr<Options>& options) override;
    bool TryGetTranscoder(const Identifier& identifier,
                          boost::optional<std::shared_ptr<IManager::Data>>* data) override;

    const std::shared_ptr<webrtc::IStreamManager>& GetStreamManager() const { return streamManager_; }
    const std::shared_ptr<Factory>& GetFactory() const { return factory_; }

private:
    threading::ThreadAsserter threadAsserter_;
    const std::shared_ptr<webrtc::IStreamManager> streamManager_;
    const std::shared_ptr<Factory> factory_;
    std::unordered_map<Identifier, boost::optional<std::shared_ptr<IManager::Data>>> transcoders_;
    uint32_t nextIdentifier_ = 1;
};

}  // namespace transcoder
}  // namespace stream
}  // namespace media
}  // namespace tavrin
