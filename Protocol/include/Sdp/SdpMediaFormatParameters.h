#pragma once

#include "Common/System/BitsPerSecond.h"
#include "Protocol/Sdp/ISdpMediaFormatParameters.h"
#include "Protocol/Sdp/SdpMediaFormatParameterType.h"

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tavrin {
namespace protocol {
namespace sdp {

// The format parameters the system interprets, by type, with their value texts.
class SdpMediaFormatParameters final : public ISdpMediaFormatParameters {
public:
    using ParameterMap = std::unordered_map<SdpMediaFormatParameterType, std::string>;

    explicit SdpMediaFormatParameters(const std::vector<std::pair<std::string, std::string>>& parameters)
        : parameters_(InitializeParameters(parameters)) {}

    // Names matched without regard to case; other names dropped; the first pair of a name wins.
    static ParameterMap InitializeParameters(const std::vector<std::pair<std::string, std::string>>& parameters);

    const ParameterMap& GetParameters() const { return parameters_; }

    // A parameter given in kilobits per second, as bits per second. False, and *bitsPerSecond
    // untouched, when the parameter is absent, empty or not a number.
    bool TryReadFromKiloBitsPerSecondParameter(SdpMediaFormatParameterType type,
                                               system::BitsPerSecond* bitsPerSecond) const;

private:
    const ParameterMap parameters_;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
