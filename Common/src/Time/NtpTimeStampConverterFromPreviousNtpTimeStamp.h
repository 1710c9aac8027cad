#pragma once

#include "Common/Time/INtpTimeStampConverter.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

namespace tavrin {
namespace time {

// Remembers the last 20 NTP time stamps issued, each with its local time, in a ring of immutable entries.
// Adds and lookups may come from any thread.
class NtpTimeStampConverterFromPreviousNtpTimeStamp : public INtpTimeStampConverter {
public:
    static constexpr uint64_t kCapacity = 20;

    void AddNtpTimeStamp(uint64_t ntpTimeStamp, const TimePoint& localTime) override;
    bool TryConvertCompactNtpTimeStampToNtpTimeStamp(uint32_t compactNtp, const TimePoint& localTime,
                                                     TimePoint* result) const override;
    boost::optional<LastNtpAndLocalTimeStampType> GetLastNtpAndLocalTimeStamp() const override;

private:
    using EntryPointer = std::shared_ptr<const LastNtpAndLocalTimeStampType>;

    struct Slot {
        mutable std::mutex mutex;
        EntryPointer entry;
    };

    EntryPointer ReadSlot(uint64_t index) const;

    std::array<Slot, kCapacity> slots_;
    std::atomic<uint64_t> lastIndex_{0};
    // Serialises adds, so that two adds at once take two slots instead of one overwriting the other.
    std::mutex addMutex_;
};

}  // namespace time
}  // namespace tavrin
