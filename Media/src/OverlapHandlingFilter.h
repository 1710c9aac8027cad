#pragma once

#include "Media/IOverlapHandlingStrategy.h"
#include "Pipeline/PayloadFlows.h"

#include <memory>

namespace tavrin {
namespace media {

// Lets an overlap-handling strategy accept, replace or drop each media payload.
class OverlapHandlingFilter final : public pipeline::ISharedPayloadFilter {
public:
    explicit OverlapHandlingFilter(const std::shared_ptr<IOverlapHandlingStrategy>& strategy) : strategy_(strategy) {}

    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override;
    void Print(std::ostream* stream) const override;

private:
    const std::shared_ptr<IOverlapHandlingStrategy> strategy_;
};

}  // namespace media
}  // namespace tavrin
