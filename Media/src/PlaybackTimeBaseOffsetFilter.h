#pragma once

#include "Media/ISynchronizationService.h"

#include "Pipeline/PayloadFlows.h"

#include <memory>

namespace tavrin {
namespace media {

// Gives each media payload its playback time on the steady clock through the synchronisation
// service; control payloads pass unchanged.
class PlaybackTimeBaseOffsetFilter final : public pipeline::ISharedPayloadFilter {
public:
    explicit PlaybackTimeBaseOffsetFilter(const std::shared_ptr<ISynchronizationService>& synchronizationService)
        : synchronizationService_(synchronizationService) {}

    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override;
    void Print(std::ostream* stream) const override { *stream << "PlaybackTimeBaseOffsetFilter[]"; }

private:
    const std::shared_ptr<ISynchronizationService> synchronizationService_;
};

}  // namespace media
}  // namespace tavrin
