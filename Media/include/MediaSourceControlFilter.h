#pragma once

#include "Pipeline/PayloadFlows.h"

#include <memory>

namespace tavrin {
namespace media {

class IMediaSourceControl;

// Passes every payload on; a control payload that says a key frame is required makes the source
// recover its signal, while its controls still exist.
class MediaSourceControlFilter final : public pipeline::ISharedPayloadFilter {
public:
    explicit MediaSourceControlFilter(const std::weak_ptr<IMediaSourceControl>& controls) : controls_(controls) {}

    void Print(std::ostream* stream) const override;
    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override;

private:
    const std::weak_ptr<IMediaSourceControl> controls_;
};

}  // namespace media
}  // namespace tavrin
