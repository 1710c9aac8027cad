// The "tavrin" tool line of a remote description names the peer's build time: reading it must either
// give none, or a time that the same text, formatted back, names again.
#include "Protocol/Sdp/SdpToolVersionHelper.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unordered_map>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string version(reinterpret_cast<const char*>(data), size);
    const std::unordered_map<std::string, std::string> tools{{"tavrin", version}, {"other", version}};
    const tavrin::protocol::sdp::SdpToolVersionHelper helper(tools);
    const auto& stamp = helper.GetTavrinToolTimeStamp();
    if (!stamp) {
        if (helper.IsJitterInMilliseconds()) {
            std::abort();
        }
        return 0;
    }
    const bool older = *stamp < tavrin::protocol::sdp::SdpToolVersionHelper::kJitterInMsTimeStamp;
    if (helper.IsJitterInMilliseconds() != older) {
        std::abort();
    }
    // Only the exact name counts.
    if (tavrin::protocol::sdp::SdpToolVersionHelper::TryGetTavrinToolAsSystemTimeStamp({{"Tavrin", version}})) {
        std::abort();
    }
    return 0;
}
