/*
 * Relays a stream that already carries FEC and rebuilds each FEC payload from the media payloads
 * that passed through here. Media goes on at once and is also held; an FEC payload waits in a
 * bounded ring until all the media it protects has been seen, and TryUpdateFecPayload then sends a
 * rebuilt one under the same sequence number. Those that cannot be completed go on as they came:
 * because their media preceded the stream's first, because the stream has moved too far ahead, or
 * because the ring is full. Arriving payloads drive all of this; there is no timer.
 */
#include "Rtp/Fec/FecEncodingStrategyForUpdatingExistingFecPackets.h"

#include "Common/System/Checks.h"
#include "Protocol/Rtp/Fec/FecUtilities.h"
#include "Rtp/Fec/FecPayloadBuilder.h"

#include <algorithm>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace fec {

// Both stores are bounded by class constants. The hold size limits how late an FEC payload can
// still find its media, and PassOnAbandoned uses the same constant.
FecEncodingStrategyForUpdatingExistingFecPackets::FecEncodingStrategyForUpdatingExistingFecPackets(
    sdp::SdpRtpPayloadType redPayloadType, sdp::SdpRtpPayloadType fecPayloadType,
    std::shared_ptr<const FecPayloadGenerator> fecPayloadGenerator,
    std::shared_ptr<const memory::BufferFactory> bufferFactory,
    std::shared_ptr<const FecPayloadWithAssociatePayloadsFactory> fecPayloadWithAssociatePayloadsFactory)
    : redPayloadType_(redPayloadType),
      fecPayloadType_(fecPayloadType),
      fecPayloadGenerator_(std::move(fecPayloadGenerator)),
      bufferFactory_(std::move(bufferFactory)),
      fecPayloadWithAssociatePayloadsFactory_(std::move(fecPayloadWithAssociatePayloadsFactory)),
      heldMediaPayloads_(kDefaultMaxHoldSize),
      pendingFecPayloads_(kPendingFecPayloadCapacity) {}

// Finds the highest sequence number the FEC payload protects. The mask's top bit stands for the
// base itself: with base 1000 and only the top and third bits set, the result is 1002. An empty
// mask yields the base.
uint64_t FecEncodingStrategyForUpdatingExistingFecPackets::LastProtected(const FecPayloadWithAssociatePayloads& entry) {
    const FecPacketHeader& header = entry.GetFecMessage().header;
    uint64_t last = header.rolloverSequenceNumberBase;
    for (uint64_t offset = 0; offset < 64; ++offset) {
        if ((header.mask >> (63 - offset) & 1) != 0) {
            last = header.rolloverSequenceNumberBase + offset;
        }
    }
    return last;
}

// True if something is missing and every missing number lies below sequenceNumber. With 1000 and
// 1002 missing, 1003 gives true but 1002 gives false, as that payload may still arrive.
bool FecEncodingStrategyForUpdatingExistingFecPackets::LacksOnlyMediaBefore(
    const FecPayloadWithAssociatePayloads& entry, uint64_t sequenceNumber) {
    // A complete entry lacks nothing and is to be rebuilt, not passed on unchanged.
    if (entry.GetMissingCount() == 0) {
        return false;
    }
    const FecPacketHeader& header = entry.GetFecMessage().header;
    for (uint64_t offset = 0; offset < 64; ++offset) {
        const uint64_t protectedNumber = header.rolloverSequenceNumberBase + offset;
        if ((header.mask >> (63 - offset) & 1) != 0 && entry.IsMissing(protectedNumber) &&
            protectedNumber >= sequenceNumber) {
            return false;
        }
    }
    return true;
}

// Media and FEC take separate paths that meet in the pending ring: media completes waiting
// entries, and a new FEC payload is matched against media already held.
void FecEncodingStrategyForUpdatingExistingFecPackets::AddPayload(pipeline::PayloadContainer&& container,
                                                                  const Sink& sink) {
    // The container's own reference: this stage holds on to the payload where it keeps it.
    const std::shared_ptr<pipeline::Payload>& payload = container.payload;
    if (payload->GetMediaType() != pipeline::MediaType::kRtp) {
        sink(std::move(container));
        return;
    }
    if (!FecUtilities::IsFecPacket(*payload, redPayloadType_, fecPayloadType_)) {
        // Holding the payload serves FEC payloads still to come; the loop serves those already
        // waiting. Both must happen before the container is moved away, since `payload` refers
        // into it.
        heldMediaPayloads_.Insert(payload);
        for (auto& entry : pendingFecPayloads_) {
            entry.AddPayload(payload);
        }
        // Read before the move for the same reason.
        const uint64_t sequenceNumber = payload->GetSequenceNumber();
        sink(std::move(container));
        const bool first = !hasMedia_;
        if (first) {
            firstMediaSequenceNumber_ = sequenceNumber;
        }
        // The maximum keeps a reordered, older payload from moving the newest number back.
        newestMediaSequenceNumber_ = hasMedia_ ? std::max(newestMediaSequenceNumber_, sequenceNumber) : sequenceNumber;
        hasMedia_ = true;
        // Comes after the media was sent, so a rebuilt FEC payload follows the packet that
        // completed it. It also comes before PassOnAbandoned, which does not look at completeness
        // and could otherwise send a completed entry without rebuilding it.
        TryUpdateFecPayload(sink);
        // Needed just once: the first media number never changes afterwards, and later FEC
        // payloads are tested against it on arrival.
        if (first) {
            PassOnIncomplete(sink);
        }
        PassOnAbandoned(sink);
        return;
    }
    // Created against the held media, so that protected payloads which arrived before their FEC
    // payload are counted as present.
    FecPayloadWithAssociatePayloads entry;
    if (!fecPayloadWithAssociatePayloadsFactory_->TryCreateFecPayloadWithAssociatePayloads(payload, heldMediaPayloads_,
                                                                                           &entry)) {
        TAVRIN_DEBUG_ASSERT(false,
                            "Unable to create FecPayloadWithAssociatePayloads from FEC payload [" << *payload << "]");
        return;
    }
    // Before any media there is no first number to compare with, so such an FEC payload waits in
    // the ring.
    if (hasMedia_ && LacksOnlyMediaBefore(entry, firstMediaSequenceNumber_)) {
        // What it lacks went by before this stream's first media, so it can never be rebuilt here: held,
        // it would leave a gap in the sequence that a receiver waits for and asks for again in vain.
        sink(std::move(container));
        return;
    }
    if (pendingFecPayloads_.full()) {
        // The oldest waits no longer; it goes on as it came rather than being lost.
        sink(pipeline::PayloadContainer(pendingFecPayloads_.front().GetFecPayload()));
        pendingFecPayloads_.pop_front();
    }
    pendingFecPayloads_.push_back(std::move(entry));
    // The new entry may be complete already, if all its media came first.
    TryUpdateFecPayload(sink);
}

// Sends every entry that lacks nothing, in ring order. Each round removes one entry, so the loop
// ends.
void FecEncodingStrategyForUpdatingExistingFecPackets::TryUpdateFecPayload(const Sink& sink) {
    for (;;) {
        const auto found = std::find_if(pendingFecPayloads_.begin(), pendingFecPayloads_.end(),
                                        [](const auto& entry) { return entry.GetMissingCount() == 0; });
        if (found == pendingFecPayloads_.end()) {
            return;
        }
        // Moved out before the erase, so that the references taken below point into updating_ and
        // not into the ring.
        updating_ = std::move(*found);
        pendingFecPayloads_.erase(found);
        const FecMessage& message = updating_.GetFecMessage();
        const std::shared_ptr<pipeline::Payload>& fecPayload = updating_.GetFecPayload();
        FecPayloadBuilder builder(fecPayloadGenerator_, bufferFactory_);
        // Base, mask and sequence number are taken from the received FEC payload, so it protects
        // the same media and keeps its place in the sequence.
        builder.WithLevel0Payload(message.level0Payload.CreateShallowCopy())
            .WithSequenceNumberBase(message.header.sequenceNumberBase)
            .WithLongMaskFlag(message.header.HasLongMask())
            .WithMask(message.header.mask)
            .WithSequenceNumber(fecPayload->GetSequenceNumber())
            .WithFecPacketType(fecPayloadType_)
            .WithRedPacketType(redPayloadType_)
            .WithGivenHeaderFields(true);
        std::shared_ptr<pipeline::Payload> rebuilt;
        const auto& associates = updating_.GetAssociatePayloads();
        if (builder.TryBuildFecPayload(associates.begin(), associates.end(), fecPayload, &rebuilt)) {
            sink(pipeline::PayloadContainer(std::move(rebuilt)));
        } else {
            TAVRIN_DEBUG_ASSERT(false, "Failed to update an FEC payload [" << *fecPayload << "]");
        }
        // Releases the media and the FEC payload now instead of at the next update; `message`,
        // `fecPayload` and `associates` refer into updating_, so this has to come last.
        updating_ = FecPayloadWithAssociatePayloads();
    }
}

// Called on the stream's first media, for FEC payloads that arrived ahead of it and miss only
// older numbers.
void FecEncodingStrategyForUpdatingExistingFecPackets::PassOnIncomplete(const Sink& sink) {
    for (auto it = pendingFecPayloads_.begin(); it != pendingFecPayloads_.end();) {
        if (LacksOnlyMediaBefore(*it, firstMediaSequenceNumber_)) {
            sink(pipeline::PayloadContainer(it->GetFecPayload()));
            // The payload is sent before the erase, which invalidates the iterator and returns the
            // next one.
            it = pendingFecPayloads_.erase(it);
        } else {
            ++it;
        }
    }
}

// Gives up waiting once the newest media is more than the hold size past the last protected
// number.
void FecEncodingStrategyForUpdatingExistingFecPackets::PassOnAbandoned(const Sink& sink) {
    for (auto it = pendingFecPayloads_.begin(); it != pendingFecPayloads_.end();) {
        // If 1002 is the last protected number, the entry still waits at 1002 plus the hold size
        // and leaves one number later. Adding on the left avoids an unsigned subtraction that
        // would wrap while sequence numbers are still small.
        if (LastProtected(*it) + kDefaultMaxHoldSize < newestMediaSequenceNumber_) {
            sink(pipeline::PayloadContainer(it->GetFecPayload()));
            it = pendingFecPayloads_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace fec
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
