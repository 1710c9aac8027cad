#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// The SRTCP index word (RFC 3711 section 3.4): the E flag in bit 31, the 31-bit index below it.
struct RtcpIndex {
    static constexpr uint32_t kEFlag = 0x80000000u;
    static constexpr uint32_t kMaximumIndex = 0x7fffffffu;

    uint32_t word = 0;

    bool GetEFlag() const { return (word & kEFlag) != 0; }
    uint32_t GetSrtcpIndex() const { return word & kMaximumIndex; }
};

inline std::ostream& operator<<(std::ostream& stream, const RtcpIndex& index) {
    return stream << "RtcpIndex[EFlag=" << (index.GetEFlag() ? 1 : 0) << ", SrtcpIndex=" << index.GetSrtcpIndex()
                  << "]";
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
