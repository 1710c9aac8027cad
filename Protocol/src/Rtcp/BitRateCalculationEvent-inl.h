/*
 * Fetches one bit rate parameter from the configuration map as a given type, and reports the whole
 * table when the key is absent.
 */
#pragma once

#include "Common/System/Checks.h"

#include <sstream>
#include <variant>

namespace tavrin {
namespace protocol {
namespace rtcp {

// T has to be the type stored under the key, otherwise std::get throws std::bad_variant_access.
template <typename T>
T BitRateCalculationEvent::GetValueFromConfig(sdp::SdpXBitRateAllStategiesType key,
                                              const bitrate::AllStrategiesParameters& configuration) {
    constexpr const char* kKeyTypeName = "tavrin::protocol::sdp::SdpXBitRateAllStategiesType";
    const auto found = configuration.find(key);
    if (found == configuration.end()) {
        std::ostringstream text;
        text << "[";
        bitrate::PrintParameterKey(text, key, kKeyTypeName);
        text << "] must be in configuration map [";
        bitrate::PrintParameterTable(text, configuration, kKeyTypeName);
        // Must not return, since found is the end iterator here.
        TAVRIN_FAIL(text.str() << "]");
    }
    return std::get<T>(found->second);
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
