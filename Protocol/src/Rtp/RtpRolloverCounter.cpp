/*
 * Takes the sequence numbers that the inline path in the header passes on: the first one, gaps,
 * wraps, late packets, repeats and bad offsets. The packet index is stored before any check, so a
 * refused number still leaves its index readable; the rest of the state changes only once a number
 * is accepted.
 */
#include "Rtp/RtpRolloverCounter.h"

#include "Common/System/Checks.h"

#include <limits>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace {

__attribute__((noinline, cold)) void WarnInvalidOffset() {
    TAVRIN_DEBUG_ASSERT(false, "rollover counter offset is invalid");
}

}  // namespace

RtpRolloverCounter::RtpRolloverCounter(uint32_t rolloverCount) : rolloverCount_(rolloverCount) {}

bool RtpRolloverCounter::TryUpdateOutOfStep(uint16_t sequenceNumber, int16_t offset) {
    packetIndex_ = CalculatePacketIndex(sequenceNumber, offset);
    if (offset < -1 || offset > 1) {
        WarnInvalidOffset();
        return false;
    }
    if (!IsValidRolloverCount(offset)) {
        return false;
    }
    if (!isInitialized_) {
        rolloverCount_ = static_cast<uint32_t>(static_cast<int64_t>(rolloverCount_) + offset);
        highestSequenceNumber_ = sequenceNumber;
        replayWindow_.reset();
        replayWindow_.set(0);
        isInitialized_ = true;
        return true;
    }
    if (offset != EstimateRolloverOffset(sequenceNumber)) {
        return false;
    }
    const uint64_t highestIndex = CalculatePacketIndex(highestSequenceNumber_, 0);
    if (packetIndex_ <= highestIndex) {
        return TryRecordOlderIndex(packetIndex_);
    }
    // With ROC 0 and highest number 65534, number 1 under offset +1 has index 65537, so the
    // advance is 3 and the bit of 65534 moves to position 3. From 128 on, no remembered packet
    // stays in the window.
    const uint64_t advance = packetIndex_ - highestIndex;
    if (advance >= kReplayWindowSize) {
        replayWindow_.reset();
    } else {
        replayWindow_ <<= advance;
    }
    replayWindow_.set(0);
    // The offset is 0 or +1 here: under -1 the index lies below the highest one, and the call has
    // already returned.
    rolloverCount_ += static_cast<uint32_t>(offset);
    highestSequenceNumber_ = sequenceNumber;
    return true;
}

void RtpRolloverCounter::AssertInitialized() const {
    TAVRIN_CHECK_AT_LEVEL(isInitialized_, ::tavrin::logging::LogLevel::Warn, "Rollover counter is not yet initialized");
}

bool RtpRolloverCounter::IsValidRolloverCount(int16_t offset) const {
    const int64_t rolloverCount = static_cast<int64_t>(rolloverCount_) + offset;
    return rolloverCount >= 0 && rolloverCount <= std::numeric_limits<uint32_t>::max();
}

bool RtpRolloverCounter::TryRecordOlderIndex(uint64_t index) {
    const uint64_t age = CalculatePacketIndex(highestSequenceNumber_, 0) - index;
    if (age >= kReplayWindowSize || replayWindow_.test(age)) {
        return false;
    }
    replayWindow_.set(age);
    return true;
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
