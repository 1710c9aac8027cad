#pragma once

#include "Pipeline/PayloadFlows.h"

#include <memory>

namespace tavrin {
namespace media {

// Sends media payloads into an RTP stream destination, which decides what reaches the sink; control
// payloads pass by it.
class RtpStreamDestinationFilter final : public pipeline::ISharedPayloadFilter {
public:
    explicit RtpStreamDestinationFilter(const std::shared_ptr<pipeline::ISharedPayloadFilter>& destination)
        : destination_(destination) {}

    void Print(std::ostream* stream) const override;
    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override;

private:
    const std::shared_ptr<pipeline::ISharedPayloadFilter> destination_;
};

}  // namespace media
}  // namespace tavrin
