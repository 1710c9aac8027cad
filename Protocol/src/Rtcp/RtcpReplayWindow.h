#pragma once

#include <cstdint>

namespace tavrin {
namespace protocol {
namespace rtcp {

// The SRTCP replay list of RFC 3711 section 3.3.2 over the 31-bit index: the highest index taken
// and a 64-entry bitmap of the ones below it.
class RtcpReplayWindow {
public:
    static constexpr uint32_t kWindowSize = 64;

    // Whether the index was taken already or lies below the window.
    bool IsReplayedOrTooOld(uint32_t index) const;
    // Takes an index that IsReplayedOrTooOld refused not.
    void Accept(uint32_t index);

private:
    bool hasReceived_ = false;
    uint32_t highest_ = 0;
    // Bit n: highest_ - n was taken.
    uint64_t received_ = 0;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
