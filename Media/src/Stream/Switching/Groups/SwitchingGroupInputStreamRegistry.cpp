/*
 * Hands out group inputs, joining those registered under the same id in one media stream and
 * giving one without an id a media stream of its own. Register finds or creates the stream under
 * mutex_ and then lets it wrap the strategy. The mapping lasts until the stream reports its last
 * input deleted, when the callback built in CreateMediaStream erases it.
 */
#include "Media/Stream/Switching/Groups/SwitchingGroupInputStreamRegistry.h"

#include "Common/Logging/LogStatement.h"
#include "Stream/Switching/Groups/SwitchingGroupsMediaStream.h"

namespace tavrin {
namespace media {
namespace stream {
namespace switching {
namespace groups {

std::shared_ptr<ISwitchingGroupsMediaStream> SwitchingGroupInputStreamRegistry::CreateMediaStream(
    const boost::optional<std::string>& id) {
    std::function<void(const std::shared_ptr<SwitchingGroupsMediaStream>&)> onLastDeleted =
        [](const std::shared_ptr<SwitchingGroupsMediaStream>&) {};
    if (id) {
        // The stream keeps this callback, so it holds the registry weakly. The id is copied
        // because the caller's reference may end before the callback runs.
        const std::weak_ptr<SwitchingGroupInputStreamRegistry> weak = shared_from_this();
        const std::string key = *id;
        onLastDeleted = [weak, key](const std::shared_ptr<SwitchingGroupsMediaStream>& stream) {
            const auto self = weak.lock();
            if (self == nullptr) {
                return;
            }
            TAVRIN_LOG(self->logger_, Info)
                << "Removing mapping for switching groups media stream with id [" << key << "]";
            std::lock_guard<std::mutex> lock(self->mutex_);
            const auto found = self->mediaStreams_.find(key);
            // Only the mapping of this very stream goes; one under the same id that leads to
            // another stream stays. The argument keeps the stream alive, so the erase doesn't
            // destroy it under mutex_.
            if (found != self->mediaStreams_.end() && found->second == stream) {
                self->mediaStreams_.erase(found);
            }
        };
    }
    return std::make_shared<SwitchingGroupsMediaStream>(onLastDeleted, synchronizationServiceBuilderFactory_,
                                                        shared_from_this(), eventHandlerFactory_, observableFactory_,
                                                        payloadPipelineFactory_, payloadFactory_);
}

std::shared_ptr<ISwitchingGroupInputStreamStrategy> SwitchingGroupInputStreamRegistry::Register(
    const std::shared_ptr<webrtc::ISwitchingStreamStrategy>& strategy,
    const boost::optional<std::string>& mediaStreamId) {
    std::shared_ptr<ISwitchingGroupsMediaStream> stream;
    if (!mediaStreamId) {
        stream = CreateMediaStream(boost::none);
    } else {
        std::lock_guard<std::mutex> lock(mutex_);
        auto& entry = mediaStreams_[*mediaStreamId];
        if (entry == nullptr) {
            TAVRIN_LOG(logger_, Info) << "Adding mapping for switching groups media stream with id [" << *mediaStreamId
                                      << "]";
            // CreateMediaStream doesn't take mutex_ itself, which is why it can run under this
            // lock.
            entry = CreateMediaStream(mediaStreamId);
        }
        stream = entry;
    }
    // Called with mutex_ released, so the registry's lock and the stream's are not nested here.
    return stream->RegisterGroupInputStream(strategy);
}

}  // namespace groups
}  // namespace switching
}  // namespace stream
}  // namespace media
}  // namespace tavrin
