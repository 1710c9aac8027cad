#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {

// The CSRC list of a packet, in packet order: at most 15 identifiers, held inline. Only the
// identifiers below the count are set and copied: a list is made for every packet read, and most
// packets carry none.
class RtpContributingSources {
public:
    static constexpr size_t kMaximumCount = 15;

    RtpContributingSources() = default;
    RtpContributingSources(const RtpContributingSources& other) : count_(other.count_) {
        std::copy_n(other.sources_.begin(), count_, sources_.begin());
    }
    RtpContributingSources& operator=(const RtpContributingSources& other) {
        count_ = other.count_;
        std::copy_n(other.sources_.begin(), count_, sources_.begin());
        return *this;
    }

    size_t GetCount() const { return count_; }
    bool IsEmpty() const { return count_ == 0; }
    uint32_t Get(size_t index) const { return sources_[index]; }
    const uint32_t* begin() const { return sources_.data(); }
    const uint32_t* end() const { return sources_.data() + count_; }
    // Bytes on the wire.
    size_t GetLength() const { return 4 * count_; }

    // False, unchanged, when the list is full.
    bool TryPushBack(uint32_t source) {
        if (count_ == kMaximumCount) {
            return false;
        }
        sources_[count_++] = source;
        return true;
    }
    void Clear() { count_ = 0; }

private:
    // Not zeroed: a packet's list of none would cost a fill of the whole array.
    std::array<uint32_t, kMaximumCount> sources_;
    size_t count_ = 0;
};

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
