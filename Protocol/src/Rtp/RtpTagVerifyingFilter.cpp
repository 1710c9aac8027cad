/*
 * Lets a received SRTP payload through to the sink only after two gates: a keychain must be set,
 * and the verifier must accept the packet under it. A payload that fails either gate is dropped by
 * returning without calling the sink, so later stages get no signal for it. The payload itself is
 * not changed here.
 */
#include "Rtp/RtpTagVerifyingFilter.h"

#include "Common/Logging/LogStatement.h"

#include <chrono>

namespace tavrin {
namespace protocol {
namespace rtp {

namespace {

constexpr auto kWarningInterval = std::chrono::seconds(5);

}  // namespace

RtpTagVerifyingFilter::RtpTagVerifyingFilter(std::shared_ptr<const RtpAuthenticationTagVerifier> verifier,
                                             std::shared_ptr<RtpKeychainProvider> keychainProvider,
                                             std::shared_ptr<logging::Logger> logger)
    : verifier_(std::move(verifier)), keychainProvider_(std::move(keychainProvider)), logger_(std::move(logger)) {}

void RtpTagVerifyingFilter::ApplyFilter(Flow payload, const pipeline::MediaSinkHandler2<Flow>& sink) {
    if (payload->GetMediaType() != pipeline::MediaType::kSrtp) {
        sink(payload);
        return;
    }
    // The keychain is asked for anew with each packet, so packets arriving before one is set are
    // lost, while those after it can be checked without rebuilding the filter.
    std::shared_ptr<RtpKeychain> keychain;
    if (!keychainProvider_->TryGetRtpKeychain(&keychain)) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, kWarningInterval)
            << "Dropping SRTP packet [" << payload->GetRtpSequenceNumber() << "] of SSRC ["
            << payload->GetPayloadIdentifier() << "]: no keychain is set";
        return;
    }
    if (!verifier_->AuthenticatePacket(payload->GetRtpSequenceNumber(),
                                       memory::Buffer2View<const uint8_t*>(payload->GetBuffer2()), *keychain)) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, kWarningInterval)
            << "Dropping SRTP packet [" << payload->GetRtpSequenceNumber() << "] of SSRC ["
            << payload->GetPayloadIdentifier() << "]: its authentication tag does not verify";
        return;
    }
    sink(payload);
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
