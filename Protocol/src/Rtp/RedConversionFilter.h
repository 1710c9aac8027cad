#pragma once

#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/PayloadContainer.h"
#include "Protocol/Sdp/SdpRtpPayloadType.h"
#include "Rtp/Fec/RedPayloadReader.h"
#include "Rtp/Fec/RedPayloadWriter.h"

#include <memory>
#include <unordered_set>

namespace tavrin {
namespace protocol {
namespace rtp {

// Wraps RTP payloads of the listed payload types in a one-block RED payload of the reader's RED
// payload type; everything else passes unchanged.
//
// Right before the assembly line, the line may do the wrapping as it copies the packet in
// (wrappedByLine): a payload with Buffer2 data then passes as it came, to be wrapped there as
// WrapsInRed says; one whose data is an IBuffer is still wrapped here.
class RedConversionFilter final : public pipeline::IPayloadFilter2<pipeline::PayloadContainer&&> {
public:
    RedConversionFilter(const std::unordered_set<sdp::SdpRtpPayloadType>& payloadTypesToConvert,
                        const std::shared_ptr<const fec::RedPayloadReader>& redPayloadReader,
                        const std::shared_ptr<const fec::RedPayloadWriter>& redPayloadWriter,
                        bool wrappedByLine = false);

    // True when the payload is to be wrapped, with the RED payload type; its own type becomes the
    // block's.
    bool WrapsInRed(const pipeline::Payload& payload, uint8_t* redType) const;

    void Print(std::ostream* stream) const override;
    void ApplyFilter(pipeline::PayloadContainer&& container,
                     const pipeline::MediaSinkHandler2<pipeline::PayloadContainer&&>& sink) override;
    // The block header.
    size_t GetPotentialSizeAddedToContainer() const override { return 1; }

private:
    const std::unordered_set<sdp::SdpRtpPayloadType> payloadTypesToConvert_;
    const std::shared_ptr<const fec::RedPayloadReader> redPayloadReader_;
    const std::shared_ptr<const fec::RedPayloadWriter> redPayloadWriter_;
    const bool wrappedByLine_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
