#pragma once

#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/PayloadContainer.h"

namespace tavrin {
namespace protocol {
namespace rtp {

// Closes the assembly line: the packet under assembly becomes the container's payload and the rest
// of the send pipeline sees an ordinary container. Containers without an open line pass.
class RtpAssemblyLineClosingFilter final : public pipeline::IPayloadFilter2<pipeline::PayloadContainer&&> {
public:
    void Print(std::ostream* stream) const override;
    void ApplyFilter(pipeline::PayloadContainer&& container,
                     const pipeline::MediaSinkHandler2<pipeline::PayloadContainer&&>& sink) override;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
