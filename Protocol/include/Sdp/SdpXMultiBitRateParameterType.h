/*
 * Enumerates the parameters that one x-mbr layer can set and the SDP name of each.
 * SdpXMultiBitRateParameters keeps its list under these names and has one typed member per known
 * parameter, so a new enumerator needs a row here and a member there.
 */
#pragma once

#include "Protocol/Sdp/SdpEnumTraits.h"

#include <cstdint>

namespace tavrin {
namespace protocol {
namespace sdp {

// The parameters of an x-mbr line, named as SDP writes them.
enum class SdpXMultiBitRateParameterType : uint8_t {
    // In "0 bitrate=500000;index=0" this is the last item; the leading 0 is the layer's key, which
    // is not a parameter.
    kIndex = 0,
    kBitrate = 1,
    kMediaProtocol = 2,
    kKeyFramePeriod = 3,
    kPreferredVideoEncoder = 4,
    kResolution = 5,
    kFramesPerSecond = 6,
    kResample = 7,
    kVariableBitrate = 8,
    kMinBitrate = 9,
    kPlayoutBuffer = 10,
    kUnknown = 255,
};

template <>
struct SdpEnumTraits<SdpXMultiBitRateParameterType> {
    static constexpr SdpXMultiBitRateParameterType kUnknown = SdpXMultiBitRateParameterType::kUnknown;
    // These names are in camel case, unlike the hyphenated bit-rate strategy settings, and the
    // kUnknown text holds a space. Row order does not set the order on a line, since the parameter
    // list is kept as written.
    static constexpr SdpEnumName<SdpXMultiBitRateParameterType> kNames[] = {
        {SdpXMultiBitRateParameterType::kIndex, "index"},
        {SdpXMultiBitRateParameterType::kBitrate, "bitrate"},
        {SdpXMultiBitRateParameterType::kMediaProtocol, "mediaProtocol"},
        {SdpXMultiBitRateParameterType::kKeyFramePeriod, "keyFramePeriod"},
        {SdpXMultiBitRateParameterType::kPreferredVideoEncoder, "preferredVideoEncoder"},
        {SdpXMultiBitRateParameterType::kResolution, "resolution"},
        {SdpXMultiBitRateParameterType::kFramesPerSecond, "framesPerSecond"},
        {SdpXMultiBitRateParameterType::kResample, "resample"},
        {SdpXMultiBitRateParameterType::kVariableBitrate, "variableBitrate"},
        {SdpXMultiBitRateParameterType::kMinBitrate, "minBitrate"},
        {SdpXMultiBitRateParameterType::kPlayoutBuffer, "playoutBuffer"},
        {SdpXMultiBitRateParameterType::kUnknown, "unknown attribute"},
    };
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
