/*
 * Watches the RTP stream, holds recent media payloads and uses arriving FEC packets to rebuild
 * lost ones. Media goes into the held store and into each pending FEC entry; a FEC packet becomes
 * an entry built from the media already held. After either kind, RecoverMissingPayloads works
 * through the entries that have become recoverable. Received packets are passed on at once, FEC
 * packets included, and rebuilt ones follow them into the same sink.
 */
#include "Rtp/Fec/FecDecoder.h"

#include "Common/Logging/LogStatement.h"
#include "Common/System/Checks.h"
#include "Protocol/Rtp/Fec/FecUtilities.h"

#include <algorithm>
#include <chrono>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace fec {

namespace {
constexpr std::chrono::seconds kRecoveryLogInterval{2};
}  // namespace

FecDecoder::FecDecoder(
    sdp::SdpRtpPayloadType redPacketType, sdp::SdpRtpPayloadType fecPacketType, size_t maxHoldSize,
    std::shared_ptr<const FecPayloadWithAssociatePayloadsFactory> fecPayloadWithAssociatePayloadsFactory,
    std::shared_ptr<const FecBasedPacketRecovery> fecBasedPacketRecovery,
    std::shared_ptr<const RecoveredPayloadPostProcessor> recoveredPayloadPostProcessor,
    size_t pendingFecPayloadCapacity, std::shared_ptr<logging::Logger> logger)
    : redPacketType_(redPacketType),
      fecPacketType_(fecPacketType),
      maxHoldSize_(maxHoldSize),
      fecPayloadWithAssociatePayloadsFactory_(std::move(fecPayloadWithAssociatePayloadsFactory)),
      fecBasedPacketRecovery_(std::move(fecBasedPacketRecovery)),
      recoveredPayloadPostProcessor_(std::move(recoveredPayloadPostProcessor)),
      heldMediaPayloads_(maxHoldSize),
      pendingFecPayloads_(pendingFecPayloadCapacity),
      logger_(std::move(logger)) {}

void FecDecoder::Print(std::ostream* stream) const {
    *stream << "FecDecoder[ redPacketType [" << redPacketType_ << "], fecPacketType [" << fecPacketType_
            << "], maxHoldSize [" << maxHoldSize_ << "] ]";
}

// The payload must not be null, as its media type is read without a test.
void FecDecoder::ApplyFilter(Flow payload, const pipeline::MediaSinkHandler2<Flow>& sink) {
    if (payload->GetMediaType() != pipeline::MediaType::kRtp) {
        sink(payload);
        return;
    }
    if (!FecUtilities::IsFecPacket(*payload, redPacketType_, fecPacketType_)) {
        HandleMediaPayload(payload, sink);
    } else {
        FecPayloadWithAssociatePayloads entry;
        // An entry with nothing missing is not kept, since there is nothing to rebuild from it.
        if (fecPayloadWithAssociatePayloadsFactory_->TryCreateFecPayloadWithAssociatePayloads(
                payload, heldMediaPayloads_, &entry) &&
            entry.GetMissingCount() != 0) {
            pendingFecPayloads_.entries.push_back(std::move(entry));
        }
        sink(payload);
    }
    // Runs after both branches: a FEC packet may arrive when just one of its packets is missing,
    // and a media packet may reduce an older entry to one.
    RecoverMissingPayloads(sink);
}

void FecDecoder::HandleMediaPayload(const std::shared_ptr<pipeline::Payload>& payload,
                                    const pipeline::MediaSinkHandler2<Flow>& sink) {
    // Held before it is passed on, so that a FEC packet arriving later can still find it.
    heldMediaPayloads_.Insert(payload);
    for (auto& entry : pendingFecPayloads_.entries) {
        entry.AddPayload(payload);
    }
    // Comes after the loop because the payload just added may have filled the last gap of an
    // entry.
    pendingFecPayloads_.RemoveRedundantEntry();
    sink(payload);
}

// One recovery can make another possible. If one entry lacks only 11 and a second lacks 11 and 12,
// rebuilding 11 leaves the second lacking only 12, and the next turn rebuilds that. Each turn
// takes one entry out, and HandleMediaPayload itself adds none.
void FecDecoder::RecoverMissingPayloads(const pipeline::MediaSinkHandler2<Flow>& sink) {
    auto& entries = pendingFecPayloads_.entries;
    for (;;) {
        // The search restarts from the beginning because HandleMediaPayload may have changed or
        // removed entries, which makes an older iterator unusable.
        const auto found = std::find_if(entries.begin(), entries.end(), pendingFecPayloads_.recoverableEntryFilter);
        if (found == entries.end()) {
            return;
        }
        // Taken out of the list before the attempt, so a failed entry is discarded and not found
        // again on the next turn.
        recovering_ = std::move(*found);
        entries.erase(found);
        const size_t missingCount = recovering_.GetMissingCount();
        TAVRIN_DEBUG_ASSERT(missingCount == 1, "A FEC payload can not recover media payloads when more than one ["
                                                   << missingCount << "] media payloads is missing");
        const uint64_t missingSequenceNumber = recovering_.GetMissingSequenceNumber();
        std::shared_ptr<pipeline::Payload> rebuilt;
        std::shared_ptr<pipeline::Payload> recovered;
        // Post-processing runs only on a rebuilt payload, and also needs the FEC packet's time
        // stamp, so recovering_ must still be filled here.
        const bool succeeded =
            fecBasedPacketRecovery_->TryRecoverMissingPayload(recovering_, missingSequenceNumber, &rebuilt) &&
            recoveredPayloadPostProcessor_->TryPostProcessRecoveredPayload(
                rebuilt, recovering_.GetFecPayload()->GetRtpTimeStamp(), &recovered);
        // Drop the references to the FEC payload and its media before handing anything on.
        recovering_ = FecPayloadWithAssociatePayloads();
        if (!succeeded) {
            continue;
        }
        TAVRIN_LOG_THROTTLED_SITE(logger_, Debug, kRecoveryLogInterval)
            << "Reconstructed a Packet from Fec [" << *recovered << "]";
        // Treated like received media, so it is held and offered to the remaining entries before
        // it reaches the sink.
        HandleMediaPayload(recovered, sink);
    }
}

}  // namespace fec
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
