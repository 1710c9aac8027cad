/*
 * Creates FEC payloads for a stream while its media passes through without waiting. AddPayload
 * stores each media payload under the number it came with, sends on a renumbered one, and lets
 * TryBuildAndSinkFecPayloads check at frame boundaries whether a block is ready; EncodeBlock then
 * turns the block into FEC payloads and sends them. Two numberings are in play: the payload set
 * and mostRecentSequenceNumber_ use the numbers as received, the sink sees those from the updater.
 * Every block sent allocates room in the updater, which shifts the media that follows. State is
 * changed without locking, so calls must not overlap.
 */
#pragma once

#include "Common/Logging/Logger.h"
#include "Common/System/Checks.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadContainer.h"
#include "Protocol/Rtp/Fec/FecUtilities.h"
#include "Protocol/Sdp/SdpRtpPayloadType.h"
#include "Rtp/Fec/FecEncodingAtStreamOriginParameterManager.h"
#include "Rtp/Fec/FecPayloadSetGenerator.h"
#include "Rtp/Fec/IFecEncodingStrategy.h"
#include "Rtp/Fec/PayloadSetForFecEncoding.h"
#include "Rtp/Fec/SequenceNumberUpdater.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace fec {

// FEC where a stream is published: media payloads pass at once, renumbered to leave room for the
// FEC payloads already inserted; at every frame end, and before the first packet of a key frame,
// the held payloads may make a block whose FEC payloads go out right behind its last packet.
template <typename T>
class FecEncodingStrategyForCreatingFecPacketsAtStreamOrigin : public IFecEncodingStrategy<T> {
public:
    // Tested against the payload's fragment marker; a set bit makes AddPayload close the current
    // block before taking the payload in.
    static constexpr uint8_t kKeyFrameFragmentBit = 4;

    // Apart from the logger, the collaborators are dereferenced without a check and must not be
    // null.
    FecEncodingStrategyForCreatingFecPacketsAtStreamOrigin(
        sdp::SdpRtpPayloadType redPayloadType, sdp::SdpRtpPayloadType fecPayloadType,
        std::shared_ptr<PayloadSetForFecEncoding> payloadSet,
        std::shared_ptr<const FecPayloadSetGenerator> payloadSetGenerator,
        std::shared_ptr<SequenceNumberUpdater> sequenceNumberUpdater,
        std::shared_ptr<FecEncodingAtStreamOriginParameterManager> parameterManager,
        std::shared_ptr<logging::Logger> logger)
        : redPayloadType_(redPayloadType),
          fecPayloadType_(fecPayloadType),
          payloadSet_(std::move(payloadSet)),
          payloadSetGenerator_(std::move(payloadSetGenerator)),
          sequenceNumberUpdater_(std::move(sequenceNumberUpdater)),
          parameterManager_(std::move(parameterManager)),
          logger_(std::move(logger)) {
        // Room for the largest block is reserved once, so that filling the scratch vector does not
        // reallocate.
        mediaPayloads_.reserve(PayloadSetForFecEncoding::kMaximumBlockSpan);
    }

    // FEC payloads per block of `mediaPayloadCount`: the count times the ratio, rounded up; the
    // density is its square root, rounded down, at most 3.
    static uint64_t NumberOfFecPayloads(size_t mediaPayloadCount, double redundancyRatio) {
        // For example, 12 payloads at 0.2 give 2.4, hence 3 FEC payloads; with a ratio above 0
        // even a single media payload gets one.
        const double product = static_cast<double>(mediaPayloadCount) * redundancyRatio;
        // The comparison is false for zero, negative and NaN products, which matters because
        // converting a negative or NaN result to an unsigned integer is undefined.
        return product > 0 ? static_cast<uint64_t>(std::ceil(product)) : 0;
    }
    // For example, 2 FEC payloads give density 1, 4 give 2, and from 9 upwards it stays at 3.
    static uint64_t FecMaskDensity(uint64_t numberOfFecPayloads) {
        return std::min<uint64_t>(static_cast<uint64_t>(std::sqrt(static_cast<double>(numberOfFecPayloads))), 3);
    }

    // Sends the media first and its block's FEC payloads after it. The order of the steps matters:
    // a forced block is closed before the payload joins the set, and the most recent number is
    // updated before the frame end check that relies on it.
    void AddPayload(T payload, const pipeline::MediaSinkHandler2<T>& sink) override {
        const std::shared_ptr<pipeline::Payload> received = Get(payload);  // a copy: the container may move on
        if (received->GetMediaType() != pipeline::MediaType::kRtp) {
            sink(std::forward<T>(payload));
            return;
        }
        // Input is expected to be media only; an FEC payload is neither protected nor passed on.
        if (FecUtilities::IsFecPacket(*received, redPayloadType_, fecPayloadType_)) {
            TAVRIN_DEBUG_ASSERT(false, "A FEC payload [" << *received
                                                         << "] is passed to "
                                                            "FecEncodingStrategyForCreatingFecPacketsAtStreamOrigin");
            return;
        }
        // Forcing the block here keeps it from reaching across the start of a key frame. The very
        // first payload has nothing before it to close.
        if ((received->GetFragMarker() & kKeyFrameFragmentBit) != 0 && hasReceivedPayload_) {
            TryBuildAndSinkFecPayloads(true, sink);
        }
        // The set gets the payload with its original number; EncodeBlock renumbers it again when
        // the block is built.
        payloadSet_->AddPayload(received);
        std::shared_ptr<pipeline::Payload> renumbered;
        if (sequenceNumberUpdater_->TryUpdateSequenceNumber(received, &renumbered)) {
            if constexpr (std::is_same_v<T, pipeline::PayloadContainer&&>) {
                // The assembly-line payload stays with the container.
                payload.payload = std::move(renumbered);
                // Only the container's payload pointer was replaced, so whatever else it carries
                // travels on with the renumbered payload.
                sink(std::move(payload));
            } else {
                sink(renumbered);
            }
        } else {
            TAVRIN_DEBUG_ASSERT(false, "Unable to update sequence number for payload [" << *received << "]");
        }
        // Deliberately the received number, since it is compared with the set's largest, which is
        // in the same numbering.
        mostRecentSequenceNumber_ = received->GetSequenceNumber();
        hasReceivedPayload_ = true;
        if (received->GetMarker() == pipeline::MediaMarker::kLastPacketInFrame) {
            TryBuildAndSinkFecPayloads(false, sink);
        }
    }

private:
    // The two overloads let AddPayload treat both kinds alike. They return a reference into the
    // argument, which is why AddPayload copies the pointer before moving the payload on.
    static const std::shared_ptr<pipeline::Payload>& Get(const std::shared_ptr<pipeline::Payload>& payload) {
        return payload;
    }
    static const std::shared_ptr<pipeline::Payload>& Get(const pipeline::PayloadContainer& container) {
        return container.payload;
    }
    // FEC payloads travel in containers of their own, without an assembly-line payload.
    void SinkMedia(const std::shared_ptr<pipeline::Payload>& payload, const pipeline::MediaSinkHandler2<T>& sink) {
        // The sink takes an rvalue container here, so a new one is made around the payload.
        if constexpr (std::is_same_v<T, pipeline::PayloadContainer&&>) {
            sink(pipeline::PayloadContainer(payload));
        } else {
            sink(payload);
        }
    }

    // Makes at most one block per call. `forced` is true ahead of a key frame and false at an
    // ordinary frame end, and is left to the payload set to interpret.
    void TryBuildAndSinkFecPayloads(bool forced, const pipeline::MediaSinkHandler2<T>& sink) {
        if (payloadSet_->IsEmpty()) {
            return;
        }
        const uint64_t largest = payloadSet_->GetLargestSequenceNumber();
        // Requires the latest arrival to be the highest number held. If 100, 102, 101 arrive and
        // the set still holds 102, then 101 is not the largest and no block is made. The check
        // also keeps the unsigned subtraction in EncodeBlock from wrapping.
        if (mostRecentSequenceNumber_ != largest) {
            TAVRIN_DEBUG_ASSERT(false, "The sequence number of most recent payload ["
                                           << mostRecentSequenceNumber_ << "] is not the largest in the set ["
                                           << largest << "]");
            return;
        }
        if (!payloadSet_->TryPreparePayloadBlock(forced)) {
            return;
        }
        EncodeBlock(payloadSet_->GetPreparedBlock(), sink);
        // Runs after EncodeBlock even if that returned early, so a block that produced nothing is
        // not offered again.
        payloadSet_->ClearPreparedPayloadBlocks();
    }

    // Renumbers the block, builds its FEC payloads, reserves numbers for them and only then sends
    // them.
    void EncodeBlock(const PayloadSetForFecEncoding::Payloads& block, const pipeline::MediaSinkHandler2<T>& sink) {
        const uint64_t start = block.back()->GetSequenceNumber();
        // How far the stream has moved past the block's last packet: 0 if that packet is the
        // newest, 4 if the block ends at 210 and 214 has been received.
        const uint64_t sequenceNumberOffset = mostRecentSequenceNumber_ - start;
        // An earlier block that ended in one of the returns below may have left payloads here.
        mediaPayloads_.clear();
        for (const auto& payload : block) {
            std::shared_ptr<pipeline::Payload> renumbered;
            // FEC has to describe the media under the numbers receivers see, so the block is
            // translated before encoding.
            if (!sequenceNumberUpdater_->TryUpdateSequenceNumber(payload, &renumbered)) {
                TAVRIN_DEBUG_ASSERT(false, "Unable to update the sequence number of payload [" << *payload << "]");
                return;
            }
            mediaPayloads_.push_back(std::move(renumbered));
        }
        const uint64_t numberOfFecPayloads =
            NumberOfFecPayloads(mediaPayloads_.size(), parameterManager_->redundancyRatio);
        payloadSetGenerator_->BuildFecPayloads(mediaPayloads_, redPayloadType_, fecPayloadType_, numberOfFecPayloads,
                                               FecMaskDensity(numberOfFecPayloads), sequenceNumberOffset,
                                               &fecPayloads_);
        if (fecPayloads_.empty()) {
            TAVRIN_DEBUG_ASSERT(false, "No FEC payloads are generated from [" << mediaPayloads_.size() << "] payloads");
            return;
        }
        // Reserved only now because the count is that of the payloads really built, and before
        // sending so that following media is numbered past them.
        if (!sequenceNumberUpdater_->TryAllocateSpaceForFecPayloads(start, fecPayloads_.size())) {
            TAVRIN_DEBUG_ASSERT(false, "Unable to allocate sequence number space starting from ["
                                           << mostRecentSequenceNumber_ << "] for [" << fecPayloads_.size()
                                           << "] FEC payloads");
            fecPayloads_.clear();
            return;
        }
        // Drops the references to the renumbered media before the sink runs.
        mediaPayloads_.clear();
        // The sink must not call back into AddPayload on this strategy, as another block would
        // overwrite fecPayloads_ during the loop.
        for (const auto& fecPayload : fecPayloads_) {
            SinkMedia(fecPayload, sink);
        }
        fecPayloads_.clear();
    }

    const sdp::SdpRtpPayloadType redPayloadType_;
    const sdp::SdpRtpPayloadType fecPayloadType_;
    const std::shared_ptr<PayloadSetForFecEncoding> payloadSet_;
    const std::shared_ptr<const FecPayloadSetGenerator> payloadSetGenerator_;
    const std::shared_ptr<SequenceNumberUpdater> sequenceNumberUpdater_;
    // Read for each block, so a changed redundancyRatio applies from the next block on.
    const std::shared_ptr<FecEncodingAtStreamOriginParameterManager> parameterManager_;
    const std::shared_ptr<logging::Logger> logger_;
    bool hasReceivedPayload_ = false;
    // In the numbering as received; meaningful only once hasReceivedPayload_ is true.
    uint64_t mostRecentSequenceNumber_ = 0;
    // Scratch kept between blocks so that a block allocates nothing of its own.
    std::vector<std::shared_ptr<pipeline::Payload>> mediaPayloads_;
    // Filled by BuildFecPayloads and emptied after sending, so payloads are not kept alive between
    // blocks.
    FecPayloadSetGenerator::FecPayloads fecPayloads_;
};

}  // namespace fec
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
