#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>

namespace tavrin {
namespace protocol {
namespace rtp {

// The roll-over counter (ROC) of one SRTP stream direction and, on the receiving side, its replay
// list (RFC 3711 sections 3.3.1 and 3.3.2). The packet index is ROC * 2^16 + SEQ, 48 bits.
//
// A received packet's ROC is estimated from the highest sequence number s_l as RFC 3711 Appendix A
// says (EstimateRolloverOffset); the packet is then authenticated under that index, and only a
// packet that authenticated is given to TryUpdateSequenceNumber, which refuses replays and packets
// older than the window, and advances the ROC and s_l for newer ones. A sender offers its sequence
// numbers with the offsets 0, then +1: the one that matches the estimate is taken.
//
// The ROC never wraps: a master key must not protect more than 2^48 packets (RFC 3711 section
// 9.2), so an update past ROC 2^32 - 1 is refused, and so is one before ROC 0. The index of such an
// update lies at or above 2^48, where no keychain finds a key.
//
// Plain and unlocked: every call for a stream comes from the thread of its pipeline.
class RtpRolloverCounter {
public:
    static constexpr uint16_t kSequenceNumberWidth = 16;
    // Packets remembered below the highest index (libsrtp keeps 128 too).
    static constexpr size_t kReplayWindowSize = 128;
    static constexpr int32_t kHalfSequenceSpace = 1 << (kSequenceNumberWidth - 1);

    // Not initialised; the first accepted sequence number sets s_l.
    explicit RtpRolloverCounter(uint32_t rolloverCount = 0);

    // -1, 0 or +1: the ROC offset under which a received sequence number most likely lies (RFC 3711
    // Appendix A); 0 before the first sequence number.
    int16_t EstimateRolloverOffset(uint16_t sequenceNumber) const {
        if (!isInitialized_) {
            return 0;
        }
        const int32_t highest = highestSequenceNumber_;
        const int32_t sequence = sequenceNumber;
        if (highest < kHalfSequenceSpace) {
            return sequence - highest > kHalfSequenceSpace ? -1 : 0;
        }
        return highest - kHalfSequenceSpace > sequence ? 1 : 0;
    }
    // (ROC + offset) * 2^16 + SEQ, computed in 64 bits: at or above 2^48 when ROC + offset is not a
    // valid ROC.
    uint64_t CalculatePacketIndex(uint16_t sequenceNumber, int16_t offset) const {
        const int64_t rolloverCount = static_cast<int64_t>(rolloverCount_) + offset;
        return (static_cast<uint64_t>(rolloverCount) << sequenceNumberWidth_) | sequenceNumber;
    }

    // Takes a sequence number under the ROC offset: true when the offset is the estimate and the
    // index is neither replayed nor older than the replay window. Every call records the index it
    // formed (GetPacketIndex), taken or not. The first sequence number is taken under any valid
    // offset, and sets the ROC to ROC + offset.
    bool TryUpdateSequenceNumber(uint16_t sequenceNumber, int16_t offset) {
        // The number after the highest within its cycle, as a sender and an in-order stream offer it:
        // under offset 0 that is the estimate and one index ahead.
        if (offset == 0 && isInitialized_ && sequenceNumber == highestSequenceNumber_ + 1) {
            packetIndex_ = CalculatePacketIndex(sequenceNumber, 0);
            replayWindow_ <<= 1;
            replayWindow_.set(0);
            highestSequenceNumber_ = sequenceNumber;
            return true;
        }
        return TryUpdateOutOfStep(sequenceNumber, offset);
    }

    // Throws (after a Warn line) until a sequence number was taken.
    void AssertInitialized() const;

    uint16_t GetSequenceNumberWidth() const { return sequenceNumberWidth_; }
    uint32_t GetRolloverCount() const { return rolloverCount_; }
    // The index formed by the last TryUpdateSequenceNumber.
    uint64_t GetPacketIndex() const { return packetIndex_; }

private:
    bool TryUpdateOutOfStep(uint16_t sequenceNumber, int16_t offset);
    // Whether ROC + offset is a ROC: from 0 to 2^32 - 1.
    bool IsValidRolloverCount(int16_t offset) const;
    // Records an index that is not newer than the highest; false when it is too old or seen.
    bool TryRecordOlderIndex(uint64_t index);

    const uint16_t sequenceNumberWidth_ = kSequenceNumberWidth;
    bool isInitialized_ = false;
    uint16_t highestSequenceNumber_ = 0;
    uint32_t rolloverCount_;
    uint64_t packetIndex_ = 0;
    // Bit n: the index n below the highest one was taken.
    std::bitset<kReplayWindowSize> replayWindow_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
