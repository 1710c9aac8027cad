/*
 * Finishes an outgoing packet by appending its authentication tag to the bytes on the assembly
 * line. ApplyFilter builds the packet index from the roll-over counter and the sequence number,
 * selects the authentication key with it, calculates the tag and writes it through a buffer
 * updater that also records the footer size. Containers that hold no RTP or SRTP payload, whose
 * profile has no tag or whose assembly line is not open are forwarded without a tag.
 */
#include "Rtp/AuthenticationTaggingRtpStreamDestination.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Memory/Buffer2View.h"
#include "Crypto/SrtpProfileTypeToProtectionProfile.h"
#include "Rtp/RtpAssemblyLineUtilities.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace {

constexpr std::chrono::seconds kAuthenticationTaggingRtpStreamDestinationLineInterval(5);

}  // namespace

AuthenticationTaggingRtpStreamDestination::AuthenticationTaggingRtpStreamDestination(
    std::shared_ptr<const pipeline::PayloadFactory> payloadFactory,
    std::shared_ptr<const RtpAuthenticationTagCalculator> tagCalculator,
    std::shared_ptr<const RtpRolloverCounter> rolloverCounter, std::shared_ptr<RtpKeychain> keychain,
    std::shared_ptr<logging::Logger> logger)
    : payloadFactory_(std::move(payloadFactory)),
      tagCalculator_(std::move(tagCalculator)),
      rolloverCounter_(std::move(rolloverCounter)),
      keychain_(std::move(keychain)),
      logger_(std::move(logger)) {}

size_t AuthenticationTaggingRtpStreamDestination::GetLongestTagLength() {
    // Computed on the first call and kept in a function-local static, whose initialisation C++
    // makes thread-safe. Lengths of 4, 10 and 0 would give 10; an empty profile list gives 0.
    static const size_t longest = [] {
        size_t length = 0;
        for (const auto& profile : protocol::crypto::SrtpProfileTypeToProtectionProfile::GetAvailableProfiles()) {
            length = std::max<size_t>(length, profile->AuthenticationTagLength);
        }
        return length;
    }();
    return longest;
}

void AuthenticationTaggingRtpStreamDestination::ApplyFilter(
    pipeline::PayloadContainer&& container, const pipeline::MediaSinkHandler2<pipeline::PayloadContainer&&>& sink) {
    if (container.payload == nullptr || !RtpAssemblyLineUtilities::IsRtpOrSrtp(container.payload->GetMediaType())) {
        sink(std::move(container));
        return;
    }
    keychain_->EnsureCalculatorIsInitialized();
    const auto& profile = keychain_->GetProtectionProfile();
    if (profile == nullptr || profile->AuthenticationTagLength == 0 || !RtpAssemblyLineUtilities::IsOpen(container)) {
        sink(std::move(container));
        return;
    }
    const size_t tagLength = profile->AuthenticationTagLength;
    const std::shared_ptr<pipeline::Payload>& line = RtpAssemblyLineUtilities::GetAssemblyLinePayload(container);
    // With a roll-over count of 2, a width of 16 and sequence number 5 the index is (2 << 16) | 5
    // = 131077. The count is widened to 64 bits before the shift so that its high bits are not
    // lost.
    const uint64_t index =
        (uint64_t{rolloverCounter_->GetRolloverCount()} << rolloverCounter_->GetSequenceNumberWidth()) |
        (line->GetSequenceNumber() & 0xffff);
    // The shift turns an index into a batch number: with a shift of 4, index 131077 lies in batch
    // 8192. The request comes before the key lookup below, which uses the same index.
    if ((index >> keychain_->GetBatchShiftAmount()) > keychain_->GetCurrentBatchIndex()) {
        keychain_->RequestNewKeys(index);
    }
    uint8_t tag[RtpAuthenticationTagCalculator::kOutputLength];
    // Has to run before the append, because the tag must not cover itself. The array takes the
    // calculator's full output, of which the first tagLength bytes are sent.
    tagCalculator_->CalculateAuthenticationTag(
        memory::Buffer2View<const uint8_t*>(line->GetBuffer2()),
        memory::Buffer2View<const uint8_t*>(
            keychain_->GetCryptoKeyWithSequenceNumber(RtpKeychain::Label::SrtpMessageAuthentication, index)),
        rolloverCounter_, 0, tag);
    auto updater = RtpAssemblyLineUtilities::CreateAssemblyLineBufferUpdater(payloadFactory_, &container);
    if (updater.GetCapacity() < updater.GetSize() + tagLength) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, kAuthenticationTaggingRtpStreamDestinationLineInterval)
            << "No room for the [" << tagLength << "]-byte SRTP tag on the assembly line; packet dropped";
        return;
    }
    updater.WithAppendedData(tag, tagLength);
    auto info = updater.UsingUpdatedRtpInfo(payloadFactory_);
    // Set before UpdateAssemblyLinePayload, so that the payload's info counts the appended bytes
    // as footer and not as media.
    info.rtpInfo.footerSize = static_cast<uint32_t>(tagLength);
    info.UpdateAssemblyLinePayload();
    sink(std::move(container));
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
