/*
 * Looks up the text for a capability in a fixed table and searches a caller's list for exactly
 * that text.
 */
#include "Api/Kovra/StreamCapabilitiesHelper.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {
namespace {

// Indexed by the enumeration's value.
constexpr std::array<const char*, 8> kCapabilityNames = {
    "real-time", "broadcast", "streaming", "time-shift", "replay", "drm-open-access", "drm-hollywood", "drm",
};
constexpr const char* kUnknownCapabilityName = "Unknown";

const char* CapabilityName(KnownStreamCapability capability) {
    const auto index = static_cast<int32_t>(capability);
    // The sign is tested before the cast to size_t, where -1 would turn into a huge number. With
    // eight names, 7 gives "drm" and 8 gives "Unknown".
    if (index < 0 || static_cast<size_t>(index) >= kCapabilityNames.size()) {
        return kUnknownCapabilityName;
    }
    return kCapabilityNames[static_cast<size_t>(index)];
}

}  // namespace

bool StreamCapabilitiesHelper::ContainsCapability(const std::vector<std::string>& capabilities,
                                                  const KnownStreamCapability& capability) {
    // For a value outside the table, the result is true only if the list itself holds the text
    // "Unknown".
    const std::string name = CapabilityName(capability);
    return std::find(capabilities.begin(), capabilities.end(), name) != capabilities.end();
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
