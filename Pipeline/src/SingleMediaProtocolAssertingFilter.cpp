/*
 * Forwards media payloads as long as they keep the protocol of the first one seen, which is
 * remembered in an atomic. Control payloads pass without being compared or remembered. A payload
 * with a different protocol trips a debug assertion and is not forwarded.
 */
#include "Pipeline/SingleMediaProtocolAssertingFilter.h"

#include "Common/Logging/LoggingVerbosityHelper.h"
#include "Common/System/Checks.h"

namespace tavrin {
namespace pipeline {

void SingleMediaProtocolAssertingFilter::ApplyFilter(SharedPayloadFlow payload, const SharedPayloadSinkHandler& sink) {
    if (payload->GetMediaType() == MediaType::kControl) {
        sink(payload);
        return;
    }
    const uint32_t protocol = static_cast<uint32_t>(payload->GetMediaProtocol());
    // Relaxed order is enough because the value stands alone and announces no other data to the
    // reading thread.
    const uint32_t expected = expectedProtocol_.load(std::memory_order_relaxed);
    if (expected == kNoProtocol) {
        expectedProtocol_.store(protocol, std::memory_order_relaxed);
        sink(payload);
        return;
    }
    if (protocol == expected) {
        sink(payload);
        return;
    }
    // The remembered protocol is left as it was, so later payloads that match it still pass.
    TAVRIN_DEBUG_ASSERT(false, "Media Protocol changed from ["
                                   << static_cast<MediaProtocol>(expected) << "] to [" << payload->GetMediaProtocol()
                                   << "] with payload [" << logging::LoggingVerbosityHelper::Brief << *payload << "]");
}

void SingleMediaProtocolAssertingFilter::Print(std::ostream* stream) const {
    *stream << "SingleMediaProtocolAssertingFilter[MediaProtocol=";
    const uint32_t expected = expectedProtocol_.load(std::memory_order_relaxed);
    if (expected == kNoProtocol) {
        *stream << "N/A";
    } else {
        *stream << static_cast<MediaProtocol>(expected);
    }
    *stream << "]";
}

}  // namespace pipeline
}  // namespace tavrin
