/*
 * Lets a payload pass if it is a control payload or if its media protocol is in the set given at
 * construction.
 */
#include "Pipeline/AcceptedMediaProtocolPayloadSiftingStrategy.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace pipeline {

AcceptedMediaProtocolPayloadSiftingStrategy::AcceptedMediaProtocolPayloadSiftingStrategy(
    const std::unordered_set<MediaProtocol>& acceptedProtocols)
    : acceptedProtocols_(acceptedProtocols) {
    // With an empty set only control payloads would pass.
    TAVRIN_DEBUG_ASSERT(!acceptedProtocols_.empty(), "Accepted media protocols vector is empty");
}

bool AcceptedMediaProtocolPayloadSiftingStrategy::ShouldAllowPayload(const std::shared_ptr<Payload>& payload) const {
    // The media type is tested first, so a control payload passes whatever protocol it reports.
    return payload->GetMediaType() == MediaType::kControl || acceptedProtocols_.count(payload->GetMediaProtocol()) != 0;
}

void AcceptedMediaProtocolPayloadSiftingStrategy::Print(std::ostream* stream) const {
    *stream << "AcceptedMediaProtocolPayloadSiftingStrategy[Accepted Protocols=";
    const char* separator = "";
    // The set is unordered, so the printed order isn't fixed.
    for (const MediaProtocol protocol : acceptedProtocols_) {
        *stream << separator << protocol;
        separator = ", ";
    }
    *stream << "]";
}

}  // namespace pipeline
}  // namespace tavrin
