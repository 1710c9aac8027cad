#include "Protocol/Sdp/SdpMediaFormatParameters.h"

#include <boost/lexical_cast/try_lexical_convert.hpp>

#include <cstdint>
#include <limits>

namespace tavrin {
namespace protocol {
namespace sdp {

namespace {

constexpr uint64_t kBitsPerKilobit = 1000;

}  // namespace

SdpMediaFormatParameters::ParameterMap SdpMediaFormatParameters::InitializeParameters(
    const std::vector<std::pair<std::string, std::string>>& parameters) {
    ParameterMap map;
    for (const auto& parameter : parameters) {
        SdpMediaFormatParameterType type = SdpMediaFormatParameterType::kUnknownAttribute;
        if (TryFromStringCaseInsensitive(parameter.first.c_str(), &type)) {
            map.emplace(type, parameter.second);
        }
    }
    return map;
}

bool SdpMediaFormatParameters::TryReadFromKiloBitsPerSecondParameter(SdpMediaFormatParameterType type,
                                                                     system::BitsPerSecond* bitsPerSecond) const {
    const auto found = parameters_.find(type);
    // A peer's text: a negative number would wrap to a huge rate, and so would one that overflows
    // when turned into bits per second.
    if (found == parameters_.end() || found->second.empty() || found->second.front() == '-') {
        return false;
    }
    uint64_t kilobits = 0;
    if (!boost::conversion::try_lexical_convert(found->second, kilobits) ||
        kilobits > std::numeric_limits<uint64_t>::max() / kBitsPerKilobit) {
        return false;
    }
    *bitsPerSecond = system::BitsPerSecond(kilobits * kBitsPerKilobit);
    return true;
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
