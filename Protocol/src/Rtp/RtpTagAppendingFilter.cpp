/*
 * Takes each payload container to one of three ends: passed on as it came, dropped, or passed on
 * with a tag behind its encrypted bytes. The key is picked by a packet index built from the shared
 * roll-over counter and the sequence number. The tag is calculated before the buffer grows, so it
 * covers only what earlier stages wrote.
 */
#include "Rtp/RtpTagAppendingFilter.h"

#include "Common/System/Checks.h"
#include "Rtp/RtpAssemblyLineUtilities.h"

namespace tavrin {
namespace protocol {
namespace rtp {

RtpTagAppendingFilter::RtpTagAppendingFilter(std::shared_ptr<const RtpAuthenticationTagCalculator> tagCalculator,
                                             std::shared_ptr<const RtpRolloverCounter> rolloverCounter,
                                             std::shared_ptr<RtpKeychain> keychain)
    : tagCalculator_(std::move(tagCalculator)),
      rolloverCounter_(std::move(rolloverCounter)),
      keychain_(std::move(keychain)) {}

void RtpTagAppendingFilter::ApplyFilter(pipeline::PayloadContainer&& container,
                                        const pipeline::MediaSinkHandler2<pipeline::PayloadContainer&&>& sink) {
    if (container.payload == nullptr || !RtpAssemblyLineUtilities::IsOpen(container) ||
        RtpAssemblyLineUtilities::GetAssemblyLinePayload(container)->GetMediaType() != pipeline::MediaType::kSrtp) {
        sink(std::move(container));
        return;
    }
    // A missing profile counts as a tag length of zero, and such packets go on unchanged.
    const auto& profile = keychain_->GetProtectionProfile();
    const size_t tagLength = profile != nullptr ? profile->AuthenticationTagLength : 0;
    if (tagLength == 0) {
        sink(std::move(container));
        return;
    }
    // The bound keeps the append below from reading past the end of the local tag array.
    if (tagLength > RtpAuthenticationTagCalculator::kOutputLength) {
        TAVRIN_DEBUG_ASSERT(false,
                            "An authentication tag of [" << tagLength << "] bytes cannot be made; packet dropped");
        return;
    }
    const std::shared_ptr<pipeline::Payload>& line = RtpAssemblyLineUtilities::GetAssemblyLinePayload(container);
    // The roll-over count sits above the sequence number: with a width of 16, count 2 and sequence
    // number 5 give 2 * 65536 + 5 = 131077.
    const uint64_t packetIndex =
        (uint64_t{rolloverCounter_->GetRolloverCount()} << rolloverCounter_->GetSequenceNumberWidth()) |
        (line->GetSequenceNumber() & 0xffff);
    uint8_t tag[RtpAuthenticationTagCalculator::kOutputLength];
    tagCalculator_->CalculateAuthenticationTag(
        memory::Buffer2View<const uint8_t*>(line->GetBuffer2()),
        memory::Buffer2View<const uint8_t*>(
            keychain_->GetCryptoKeyWithSequenceNumber(RtpKeychain::Label::SrtpMessageAuthentication, packetIndex)),
        rolloverCounter_, 0, tag);
    auto updater = RtpAssemblyLineUtilities::CreateAssemblyLineBufferUpdater(nullptr, &container);
    if (updater.GetCapacity() < updater.GetSize() + tagLength) {
        TAVRIN_DEBUG_ASSERT(false, "No room for the [" << tagLength << "]-byte authentication tag; packet dropped");
        return;
    }
    // The calculator gets an array of its full output length, but only the first tagLength bytes
    // go onto the packet.
    updater.WithAppendedData(tag, tagLength);
    auto info = std::move(updater).UsingUpdatedRtpInfo();
    info.rtpInfo.footerSize = static_cast<uint32_t>(tagLength);
    info.UpdateAssemblyLinePayload();
    sink(std::move(container));
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
