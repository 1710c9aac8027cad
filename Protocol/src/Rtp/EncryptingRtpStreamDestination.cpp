/*
 * Turns the RTP packet under assembly into SRTP by encrypting its payload in place. ApplyFilter
 * creates the cryptographer on demand, validates the packet's layout, derives the packet index
 * from the rollover counter and sequence number, and fetches salt and key for that index through
 * GetSessionKey. Only then does it touch the bytes and publish the result in the container. A
 * packet that fails a check is dropped by returning without calling the sink.
 */
#include "Rtp/EncryptingRtpStreamDestination.h"

#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/System/Checks.h"
#include "Pipeline/PayloadInfo.h"
#include "Protocol/Rtp/Parsing/RtpSsrc.h"
#include "Rtp/RtpAssemblyLineUtilities.h"

namespace tavrin {
namespace protocol {
namespace rtp {

EncryptingRtpStreamDestination::EncryptingRtpStreamDestination(
    std::shared_ptr<const pipeline::PayloadFactory> payloadFactory,
    std::shared_ptr<const RtpPayloadCryptographerFactory> cryptographerFactory,
    std::shared_ptr<const RtpRolloverCounter> rolloverCounter,
    std::shared_ptr<const memory::BufferFactory> bufferFactory, std::shared_ptr<RtpKeychain> keychain,
    std::shared_ptr<logging::Logger> logger)
    : payloadFactory_(std::move(payloadFactory)),
      cryptographerFactory_(std::move(cryptographerFactory)),
      rolloverCounter_(std::move(rolloverCounter)),
      bufferFactory_(std::move(bufferFactory)),
      keychain_(std::move(keychain)),
      logger_(std::move(logger)) {}

void EncryptingRtpStreamDestination::Print(std::ostream* stream) const {
    *stream << "EncryptingRtpStreamDestination[]";
}

// Shifting the index right by the batch shift amount gives its key batch: with a shift of 16,
// index 131077 lies in batch 2. New keys are requested only when that batch is ahead of the
// current one, so an index from the current or an earlier batch goes straight to the lookup. The
// calculator is initialised first because the batch values and the lookup come from the same
// keychain.
const memory::Buffer2& EncryptingRtpStreamDestination::GetSessionKey(RtpKeychain::Label label, uint64_t packetIndex) {
    keychain_->EnsureCalculatorIsInitialized();
    if ((packetIndex >> keychain_->GetBatchShiftAmount()) > keychain_->GetCurrentBatchIndex()) {
        keychain_->RequestNewKeys(packetIndex);
    }
    return keychain_->GetCryptoKeyWithSequenceNumber(label, packetIndex);
}

void EncryptingRtpStreamDestination::ApplyFilter(
    pipeline::PayloadContainer&& container, const pipeline::MediaSinkHandler2<pipeline::PayloadContainer&&>& sink) {
    if (container.payload == nullptr || container.payload->GetMediaType() != pipeline::MediaType::kRtp) {
        sink(std::move(container));
        return;
    }
    // Creation waits for the first RTP packet because the profile may not be known at
    // construction. If it is still null, cryptographer_ stays null too and the next packet tries
    // again.
    if (cryptographer_ == nullptr) {
        keychain_->EnsureCalculatorIsInitialized();
        const auto& profile = keychain_->GetProtectionProfile();
        if (profile == nullptr) {
            // The pipeline drops packets until the context is determined; one that slips through is
            // not sent in clear.
            TAVRIN_DEBUG_ASSERT(false, "No SRTP protection profile yet for SSRC ["
                                           << (container.payload->GetPayloadIdentifier().GetValue() & 0xffffffff)
                                           << "]; RTP packet dropped");
            return;
        }
        cryptographer_ = cryptographerFactory_->CreateRtpPayloadCryptographer(profile);
    }

    const std::shared_ptr<pipeline::Payload>& line = RtpAssemblyLineUtilities::GetAssemblyLinePayload(container);
    const pipeline::rtp::RtpPayloadInfo& info = line->GetPayloadInfo().GetRtpInfo();
    const memory::Buffer2& packet = line->GetBuffer2();
    // Added in 64 bits so that two large 32-bit sizes cannot wrap to a small offset and pass the
    // check against the packet size.
    const uint64_t payloadOffset = uint64_t{info.headerSize} + info.extensionHeaderSize;
    // Send-path checks drop the packet (never sent in clear, never sent broken) and go on.
    if (info.footerSize != 0) {
        TAVRIN_DEBUG_ASSERT(false, "Zero size footer size expected but actual size is [" << info.footerSize << "]");
        return;
    }
    if (payloadOffset > packet.GetTotalSize()) {
        TAVRIN_DEBUG_ASSERT(false, "RTP header and extension [" << payloadOffset << "] exceed the packet ["
                                                                << packet.GetTotalSize() << "]; packet dropped");
        return;
    }
    // The check above bounds the offset by the packet size, so the subtraction below cannot go
    // under zero. An offset equal to the packet size gives an empty payload, which is not rejected
    // here.
    const size_t headerPart = static_cast<size_t>(payloadOffset);
    const memory::Buffer2View<const uint8_t*> payload(packet, headerPart, packet.GetTotalSize() - headerPart);
    // The limit applies to the length the cryptographer asks for, not directly to the payload
    // size; exactly 8192 bytes still pass.
    const size_t workspace = cryptographer_->GetWorkspaceLength(payload.GetSize());
    if (workspace > kTemporaryBufferSize) {
        TAVRIN_DEBUG_ASSERT(false, "Temporary buffer size [" << kTemporaryBufferSize
                                                             << "] is not sufficient to accomodate [" << workspace
                                                             << "] bytes of encrypted data");
        return;
    }

    // With rollover count 2, a width of 16 and sequence number 5 the index is 2 * 65536 + 5 =
    // 131077. The mask matters because the payload's number can be wider than 16 bits, and its
    // upper bits would otherwise be mixed into the rollover count. Counter mode takes its key
    // stream from this index and the SSRC, so the pair must not repeat under one key.
    const uint64_t packetIndex =
        (uint64_t{rolloverCounter_->GetRolloverCount()} << rolloverCounter_->GetSequenceNumberWidth()) |
        (line->GetSequenceNumber() & 0xffff);
    // Only the low 32 bits of the payload identifier are the SSRC.
    const parsing::RtpSsrc ssrc(static_cast<uint32_t>(line->GetPayloadIdentifier().GetValue() & 0xffffffff));
    // Both lookups use the same index, so that salt and encryption key belong to the same packet.
    const memory::Buffer2& saltingKey = GetSessionKey(RtpKeychain::Label::SrtpSalting, packetIndex);
    const memory::Buffer2& encryptionKey = GetSessionKey(RtpKeychain::Label::SrtpEncryption, packetIndex);
    // Read before the updater is created; from there on the code uses only this length and
    // headerPart, no longer the views of the old line.
    const size_t payloadLength = payload.GetSize();

    // The line's bytes are its own: encrypted where they lie, the length unchanged.
    auto updater = RtpAssemblyLineUtilities::CreateAssemblyLineBufferUpdater(payloadFactory_, &container);
    updater.WithMediaType(pipeline::MediaType::kSrtp);
    // The slice starts behind header and extension, which SRTP leaves readable for the receiver.
    cryptographer_->EncryptPacketInPlace(updater.GetWritableView().Slice(headerPart, payloadLength), ssrc, packetIndex,
                                         memory::Buffer2View<const uint8_t*>(encryptionKey),
                                         memory::Buffer2View<const uint8_t*>(saltingKey));
    // Must run before the container is moved into the sink, so that the next stage sees the cipher
    // text together with the SRTP media type.
    updater.UpdateAssemblyLinePayload();
    sink(std::move(container));
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
