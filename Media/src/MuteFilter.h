#pragma once

#include "Media/IMuteStrategy.h"
#include "Pipeline/PayloadFlows.h"

#include <atomic>
#include <memory>

namespace tavrin {
namespace media {

// Applies a mute: follows "SetMute" control payloads and, while muted, passes the mute strategy's
// payload in place of every media payload.
class MuteFilter final : public pipeline::ISharedPayloadFilter {
public:
    explicit MuteFilter(const std::shared_ptr<IMuteStrategy>& muteStrategy) : muteStrategy_(muteStrategy) {}

    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override;
    void Print(std::ostream* stream) const override { *stream << "MuteFilter[]"; }

private:
    const std::shared_ptr<IMuteStrategy> muteStrategy_;
    // Set from control payloads that may be applied on another thread than the media.
    std::atomic<bool> muted_{false};
};

}  // namespace media
}  // namespace tavrin
