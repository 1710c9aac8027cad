/*
 * Finds the local time recorded with a recent NTP time stamp from its compact form. An add fills
 * the next slot of a ring and then publishes its index; lookups start there and walk back from
 * newest to oldest. Slot locks are held just long enough to copy or swap a pointer.
 */
#include "Time/NtpTimeStampConverterFromPreviousNtpTimeStamp.h"

#include <utility>

namespace tavrin {
namespace time {
namespace {

// Shifting by 16 and cutting to 32 bits keeps the middle of the time stamp: 0x0123456789ABCDEF
// becomes 0x456789AB.
constexpr int kCompactShift = 16;

}  // namespace

void NtpTimeStampConverterFromPreviousNtpTimeStamp::AddNtpTimeStamp(uint64_t ntpTimeStamp, const TimePoint& localTime) {
    auto entry = std::make_shared<const LastNtpAndLocalTimeStampType>(
        LastNtpAndLocalTimeStampType{static_cast<uint32_t>(ntpTimeStamp >> kCompactShift), localTime});

    std::lock_guard<std::mutex> addLock(addMutex_);
    // The first add fills slot 1; slot 0 is reached by the twentieth.
    const uint64_t target = (lastIndex_.load() + 1) % kCapacity;
    EntryPointer replaced;
    {
        std::lock_guard<std::mutex> slotLock(slots_[target].mutex);
        replaced = std::exchange(slots_[target].entry, std::move(entry));
    }
    // Published after the slot is filled, so the index does not lead readers to an empty slot once
    // something was added.
    lastIndex_.store(target);
    // The replaced entry is released here, outside the slot's lock; readers that copied it keep it.
}

bool NtpTimeStampConverterFromPreviousNtpTimeStamp::TryConvertCompactNtpTimeStampToNtpTimeStamp(
    uint32_t compactNtp, const TimePoint& /*localTime*/, TimePoint* result) const {
    uint64_t index = lastIndex_.load();
    for (uint64_t searched = 0; searched < kCapacity; ++searched) {
        const EntryPointer entry = ReadSlot(index);
        // Slots fill in order, so an empty one means that nothing older exists.
        if (!entry) {
            return false;
        }
        if (entry->compactNtp == compactNtp) {
            *result = entry->localTime;
            return true;
        }
        // Steps back one slot without going below zero in unsigned arithmetic: 0 becomes 19.
        index = (index + kCapacity - 1) % kCapacity;
    }
    return false;
}

boost::optional<INtpTimeStampConverter::LastNtpAndLocalTimeStampType>
NtpTimeStampConverterFromPreviousNtpTimeStamp::GetLastNtpAndLocalTimeStamp() const {
    if (!ReadSlot(lastIndex_.load())) {
        return boost::none;
    }
    // Read again: an add may have moved on meanwhile, and the newest entry is wanted.
    const EntryPointer entry = ReadSlot(lastIndex_.load());
    // Not null: a filled slot is replaced but never emptied.
    return *entry;
}

NtpTimeStampConverterFromPreviousNtpTimeStamp::EntryPointer NtpTimeStampConverterFromPreviousNtpTimeStamp::ReadSlot(
    uint64_t index) const {
    const Slot& slot = slots_[index % kCapacity];
    std::lock_guard<std::mutex> lock(slot.mutex);
    return slot.entry;
}

}  // namespace time
}  // namespace tavrin
