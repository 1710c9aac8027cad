/*
 * Protects a block of media payloads by sorting them, drawing masks over their sequence numbers
 * and building one FEC payload for each mask that yields one. BuildFecPayloads runs its checks in
 * order, because the later steps index fixed arrays with values that the earlier checks have
 * bounded. The masks and a window of payloads share one origin, the smallest sequence number, so
 * position i in either stands for smallest + i. Each result passes through CheckGenerated before
 * it is handed to the caller's list.
 */
#include "Rtp/Fec/FecPayloadSetGenerator.h"

#include "Common/System/Checks.h"
#include "Rtp/Fec/FecPayloadBuilder.h"
#include "Rtp/Fec/SmallerSequenceNumberFirstComparator.h"

#include <algorithm>
#include <array>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace fec {

FecPayloadSetGenerator::FecPayloadSetGenerator(std::shared_ptr<const FecPayloadGenerator> fecPayloadGenerator,
                                               std::shared_ptr<const memory::BufferFactory> bufferFactory,
                                               std::shared_ptr<FecMaskArray> fecMaskArray,
                                               std::shared_ptr<const FecMessageReader> fecMessageReader)
    : fecPayloadGenerator_(std::move(fecPayloadGenerator)),
      bufferFactory_(std::move(bufferFactory)),
      fecMaskArray_(std::move(fecMaskArray)),
      fecMessageReader_(std::move(fecMessageReader)) {}

void FecPayloadSetGenerator::BuildFecPayloads(const std::vector<std::shared_ptr<pipeline::Payload>>& mediaPayloads,
                                              sdp::SdpRtpPayloadType redPayloadType,
                                              sdp::SdpRtpPayloadType fecPayloadType, uint64_t numberOfFecPayloads,
                                              uint64_t fecMaskDensity, uint64_t sequenceNumberOffset,
                                              FecPayloads* fecPayloads) const {
    // Cleared before any check, so every early return leaves the caller with an empty list and not
    // with results of a former call.
    fecPayloads->clear();
    if (mediaPayloads.empty()) {
        TAVRIN_DEBUG_ASSERT(false, "Media payload vector is empty");
        TAVRIN_DEBUG_ASSERT(false, "Failed to initialize sequence number vector");
        return;
    }
    // Must come before the copy below, whose storage has room for kMaximumBlockSize entries and
    // cannot grow.
    if (mediaPayloads.size() > kMaximumBlockSize) {
        return;
    }
    // Copies the shared pointers, not the payloads, so sorting leaves the caller's order alone.
    boost::container::static_vector<std::shared_ptr<pipeline::Payload>, kMaximumBlockSize> sorted(mediaPayloads.begin(),
                                                                                                  mediaPayloads.end());
    std::sort(sorted.begin(), sorted.end(), SmallerSequenceNumberFirstComparator());
    std::array<uint64_t, kMaximumBlockSize> sequenceNumbers{};
    for (size_t index = 0; index < sorted.size(); ++index) {
        sequenceNumbers[index] = sorted[index]->GetSequenceNumber();
    }
    const uint64_t smallest = sequenceNumbers[0];
    const uint64_t largest = sequenceNumbers[sorted.size() - 1];
    // Counts the numbers from smallest to largest, gaps included: 100, 101 and 103 give a span of
    // 4, though there are three payloads. Sorting ensures that the subtraction cannot wrap.
    const uint64_t span = largest - smallest + 1;
    // A block can be small and still spread too far: 100 and 148 are two payloads with a span of
    // 49. The limit keeps every window index below in range.
    if (span > FecMaskArray::kMaximumSequenceNumberSpan) {
        TAVRIN_DEBUG_ASSERT(false, "Failed to initialize sequence number vector");
        return;
    }
    // Two payloads of one number would leave a marked slot empty.
    if (std::adjacent_find(sequenceNumbers.begin(), sequenceNumbers.begin() + sorted.size()) !=
        sequenceNumbers.begin() + sorted.size()) {
        TAVRIN_DEBUG_ASSERT(false, "Failed to initialize sequence number vector");
        return;
    }
    if (fecMaskDensity == 0) {
        TAVRIN_DEBUG_ASSERT(false, "Payload occurrence in FEC payloads [" << fecMaskDensity << "] is not positive");
        return;
    }
    // The density is the number of FEC payloads that each media payload should occur in, so 3
    // occurrences cannot be spread over 2 FEC payloads.
    if (numberOfFecPayloads < fecMaskDensity) {
        return;
    }
    FecMaskArray::Masks masks;
    if (!fecMaskArray_->TryGenerate(sequenceNumbers.data(), sorted.size(), numberOfFecPayloads, fecMaskDensity,
                                    &masks)) {
        TAVRIN_DEBUG_ASSERT(false, "Generated FEC mask array is empty");
        return;
    }
    // Slots are placed by number, not by rank: 100, 101 and 103 fill slots 0, 1 and 3, and slot 2
    // stays null. This keeps slot i aligned with mask bit 63 - i.
    std::array<std::shared_ptr<pipeline::Payload>, kMaximumBlockSize> window{};
    for (const auto& payload : sorted) {
        window[payload->GetSequenceNumber() - smallest] = payload;
    }
    // The payload with the highest number lends its header extension and time stamp to every FEC
    // payload of the block.
    const std::shared_ptr<pipeline::Payload>& reference = sorted.back();
    // With largest 103, offset 0 and two FEC payloads, numbering starts at 104 and the bound is
    // 105.
    uint64_t assigned = largest + sequenceNumberOffset + 1;
    const uint64_t bound = largest + sequenceNumberOffset + numberOfFecPayloads;
    for (const FecLevel0HeaderMask mask : masks) {
        std::shared_ptr<pipeline::Payload> fecPayload;
        FecPayloadBuilder builder(fecPayloadGenerator_, bufferFactory_);
        builder.WithRedPacketType(redPayloadType)
            .WithFecPacketType(fecPayloadType)
            .WithSequenceNumber(assigned)
            .WithMask(mask);
        if (!builder.TryBuildFecPayload(window.begin(), window.begin() + static_cast<std::ptrdiff_t>(span), reference,
                                        &fecPayload)) {
            // A zero mask protects nothing, so a failed build is expected for it. Skipping the
            // increment of assigned keeps the numbering free of gaps: if the second of three masks
            // is zero, the others get 104 and 105.
            TAVRIN_DEBUG_ASSERT(mask == 0, "Unable to build FEC payload when the mask [" << mask << "] is non-zero");
            continue;
        }
        // Has to run before the move into the list, which empties the pointer.
        CheckGenerated(*fecPayload, mask, assigned, bound, smallest, *reference);
        fecPayloads->push_back(std::move(fecPayload));
        ++assigned;
    }
}

// Reads the finished payload back and compares it with what was asked for. It reports through
// assertions and returns nothing, so the caller cannot act on a mismatch.
void FecPayloadSetGenerator::CheckGenerated(const pipeline::Payload& fecPayload, FecLevel0HeaderMask mask,
                                            uint64_t assigned, uint64_t bound, uint64_t smallest,
                                            const pipeline::Payload& largest) const {
    TAVRIN_DEBUG_ASSERT(assigned <= bound, "Sequence number of generated FEC ["
                                               << assigned << "] is greater than the largest expected sequence number ["
                                               << bound << "]");
    FecMessage message;
    if (!fecMessageReader_->TryRead(fecPayload, &message)) {
        TAVRIN_DEBUG_ASSERT(false, "Generated FEC payload can't be read by FecMessageReader");
    } else {
        TAVRIN_DEBUG_ASSERT(message.header.mask == mask, "Mask of generated FEC payload ["
                                                             << message.header.mask
                                                             << "] mismatches the designated mask [" << mask << "]");
        // The base must equal the smallest number, since a receiver adds bit offsets to it to
        // learn which payloads are protected.
        TAVRIN_DEBUG_ASSERT(message.header.rolloverSequenceNumberBase == smallest,
                            "Sequence number base of generated FEC payload ["
                                << message.header.rolloverSequenceNumberBase
                                << "] is different from the expected value [" << smallest << "]");
    }
    TAVRIN_DEBUG_ASSERT(fecPayload.GetRtpTimeStamp() == largest.GetRtpTimeStamp(),
                        "Rtp timestamp of generated FEC payload [" << fecPayload.GetRtpTimeStamp()
                                                                   << "] is different from the expect value ["
                                                                   << largest.GetRtpTimeStamp() << "]");
}

}  // namespace fec
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
