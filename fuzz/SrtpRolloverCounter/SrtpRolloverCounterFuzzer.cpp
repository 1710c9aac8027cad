// The roll-over counter and replay list under any order of sequence numbers: each input is a list of
// (sequence number, ROC offset) pairs, 3 bytes each, taken after the initial ROC (4 bytes). Whatever
// the order, no index is taken twice, from the first taken packet on the highest index and the ROC
// never go back, and every later taken index is the one RFC 3711 Appendix A estimates. The first
// packet may take any offset from the initial ROC, -1 included.
#include "Rtp/RtpRolloverCounter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using tavrin::protocol::rtp::RtpRolloverCounter;
    if (size < 4) {
        return 0;
    }
    const uint32_t initial = static_cast<uint32_t>(data[0]) << 24 | static_cast<uint32_t>(data[1]) << 16 |
                             static_cast<uint32_t>(data[2]) << 8 | data[3];
    RtpRolloverCounter counter(initial);
    std::set<uint64_t> taken;
    uint64_t highest = 0;
    uint32_t rolloverCount = counter.GetRolloverCount();
    for (size_t offset = 4; offset + 3 <= size; offset += 3) {
        const auto sequenceNumber = static_cast<uint16_t>(data[offset] << 8 | data[offset + 1]);
        // -1, 0 or +1, as the stages offer them.
        const auto rocOffset = static_cast<int16_t>(data[offset + 2] % 3) - 1;
        const int16_t estimate = counter.EstimateRolloverOffset(sequenceNumber);
        if (estimate < -1 || estimate > 1) {
            std::abort();
        }
        const bool wasInitialized = !taken.empty();
        if (!counter.TryUpdateSequenceNumber(sequenceNumber, static_cast<int16_t>(rocOffset))) {
            continue;
        }
        const uint64_t index = counter.GetPacketIndex();
        if ((wasInitialized && rocOffset != estimate) || index >= (uint64_t{1} << 48) || !taken.insert(index).second ||
            (wasInitialized && counter.GetRolloverCount() < rolloverCount)) {
            std::abort();
        }
        highest = std::max(highest, index);
        if ((uint64_t{counter.GetRolloverCount()} << 16) > highest) {
            std::abort();
        }
        rolloverCount = counter.GetRolloverCount();
    }
    return 0;
}
