#pragma once

#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/PayloadContainer.h"
#include "Pipeline/PayloadFactory.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {

// Copies the packet's bytes into the assembly-line buffer behind the reserved header space and sets
// the RTP info of the packet under assembly. RTP and SRTP packets only; others pass.
class RtpAssemblyLineInitializingFilter final : public pipeline::IPayloadFilter2<pipeline::PayloadContainer&&> {
public:
    // Where the copy from the packet's data ends.
    enum class CopyExtent : uint8_t {
        kThroughHeader = 0,
        kThroughHeaderExtension = 1,
        kThroughPayload = 2,
        kThroughFooter = 3,
    };

    RtpAssemblyLineInitializingFilter(CopyExtent copyExtent, bool keepFooterSize, bool keepPadding,
                                      bool keepExtensionHeaderSize, bool keepHeaderSize,
                                      std::shared_ptr<const pipeline::PayloadFactory> payloadFactory);

    void Print(std::ostream* stream) const override;
    void ApplyFilter(pipeline::PayloadContainer&& container,
                     const pipeline::MediaSinkHandler2<pipeline::PayloadContainer&&>& sink) override;

private:
    const CopyExtent copyExtent_;
    const bool keepFooterSize_;
    const bool keepPadding_;
    const bool keepExtensionHeaderSize_;
    const bool keepHeaderSize_;
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
