#pragma once

#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadFlows.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace media {

// Keeps a composed stream's media time stamps continuous across a switch of source: after a
// "FastestSourceChanged" control payload, later time stamps are shifted so that the first payload
// follows the last one before the switch by the local time elapsed between them.
class SetNewTimeStampFilter final : public pipeline::ISharedPayloadFilter {
public:
    explicit SetNewTimeStampFilter(const std::shared_ptr<pipeline::PayloadBuilder>& payloadBuilder)
        : payloadBuilder_(payloadBuilder) {}

    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override;
    void Print(std::ostream* stream) const override { *stream << "SetNewTimeStampFilter[]"; }

private:
    const std::shared_ptr<pipeline::PayloadBuilder> payloadBuilder_;
    int64_t timeStampOffset_ = 0;
    bool fastestSourceChanged_ = false;
    // As received, before the shift.
    std::shared_ptr<pipeline::Payload> lastPayload_;
};

}  // namespace media
}  // namespace tavrin
