#pragma once

#include "Protocol/Sdp/ISdpHasLineValue.h"
#include "Protocol/Sdp/ISdpLineValue.h"

#include <cstddef>
#include <cstdint>

#include <boost/container/small_vector.hpp>

namespace tavrin {
namespace protocol {
namespace sdp {

// The keys of a level's lines, as the reader checks that no two lines of a level share one: an
// open-addressed table of their hashes, each slot the newest of a list of lines of one hash. Held in
// place for levels of up to 128 lines.
class SdpLineKeys {
public:
    // Room for the keys of up to `lines` lines.
    void Reset(std::size_t lines) {
        std::size_t slots = kFewestSlots;
        while (slots < 2 * lines) {
            slots *= 2;
        }
        slots_.assign(slots, kNone);
        entries_.clear();
        entries_.reserve(lines);
        shift_ = 64;
        for (std::size_t size = slots; size > 1; size /= 2) {
            --shift_;
        }
    }

    // Adds the line's key: false when a line added before shares its hash and its key either way.
    bool TryAdd(const ISdpHasLineValue::LineValues& lines, std::size_t index) {
        return TryAdd(lines, index, lines[index]->KeyHash());
    }
    // The same with a hash of the caller's, which lines of equal keys must share.
    bool TryAdd(const ISdpHasLineValue::LineValues& lines, std::size_t index, std::size_t hash) {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t slot = Spread(hash);; slot = (slot + 1) & mask) {
            const uint32_t head = slots_[slot];
            if (head == kNone || entries_[head].hash == hash) {
                for (uint32_t entry = head; entry != kNone; entry = entries_[entry].next) {
                    const ISdpLineValue& earlier = *lines[entries_[entry].index];
                    if (earlier.KeyEquals(*lines[index]) || lines[index]->KeyEquals(earlier)) {
                        return false;
                    }
                }
                slots_[slot] = static_cast<uint32_t>(entries_.size());
                entries_.emplace_back(hash, index, head);
                return true;
            }
        }
    }

private:
    static constexpr uint32_t kNone = UINT32_MAX;
    static constexpr std::size_t kFewestSlots = 16;
    static constexpr std::size_t kSlotsHeldInPlace = 256;

    // Made in place: a copy through a temporary on the stack is read back before its stores land.
    struct Entry {
        Entry(std::size_t entryHash, std::size_t entryIndex, uint32_t entryNext)
            : hash(entryHash), index(entryIndex), next(entryNext) {}

        std::size_t hash;
        std::size_t index;
        uint32_t next;
    };

    std::size_t Spread(std::size_t hash) const {
        return static_cast<std::size_t>((static_cast<uint64_t>(hash) * 0x9E3779B97F4A7C15ULL) >> shift_);
    }

    boost::container::small_vector<uint32_t, kSlotsHeldInPlace> slots_;
    boost::container::small_vector<Entry, kSlotsHeldInPlace / 2> entries_;
    unsigned shift_ = 64;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
