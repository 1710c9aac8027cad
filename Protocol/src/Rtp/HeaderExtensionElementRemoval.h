#pragma once

#include "Pipeline/Payload.h"
#include "Protocol/Rtp/Parsing/RtpHeaderExtensionMap.h"
#include "Protocol/Sdp/HeaderExtensionElementDataType.h"
#include "Rtp/Parsing/ExtendedPayloadBuilderFactory.h"
#include "Rtp/Parsing/RtpHeaderExtensionElementRemover.h"
#include "Rtp/Parsing/RtpHeaderExtensionReader.h"

#include <memory>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtp {

// What the header-extension removing filters do to one payload: its block without the removed
// elements, in front of the bytes that followed the block. A block that lies in the first fragment
// is rewritten on its bytes; any other is read, rebuilt and written again, with the same result.
class HeaderExtensionElementRemoval {
public:
    enum class Result {
        // The payload goes on as it came: its block is unreadable, or comes out as it went in.
        kPassed,
        kRebuilt,
        // The block could not be written back.
        kFailed,
    };

    HeaderExtensionElementRemoval(std::shared_ptr<const parsing::ExtendedPayloadBuilderFactory> payloadBuilderFactory,
                                  parsing::RtpHeaderExtensionReader reader,
                                  std::shared_ptr<const parsing::RtpHeaderExtensionMap> map,
                                  std::vector<sdp::HeaderExtensionElementDataType> removed);

    bool IsEmpty() const { return removed_.empty(); }

    // For an RTP payload with a block no longer than its data.
    Result Apply(const std::shared_ptr<pipeline::Payload>& payload, std::shared_ptr<pipeline::Payload>* rebuilt) const;

private:
    Result ApplyByRebuilding(const std::shared_ptr<pipeline::Payload>& payload,
                             std::shared_ptr<pipeline::Payload>* rebuilt) const;

    const std::shared_ptr<const parsing::ExtendedPayloadBuilderFactory> payloadBuilderFactory_;
    const parsing::RtpHeaderExtensionReader reader_;
    const std::shared_ptr<const parsing::RtpHeaderExtensionMap> map_;
    const std::vector<sdp::HeaderExtensionElementDataType> removed_;
    const parsing::RtpHeaderExtensionElementRemover remover_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
