/*
 * Lists the components that can be named as the origin of a media section and maps each to its SDP
 * word. The traits table serves the string enum, while the stream operator writes the same words
 * from a switch of its own. Nothing ties the two together, so a new origin has to be added to the
 * enum, the table and the switch.
 */
#pragma once

#include "Protocol/Sdp/SdpEnumTraits.h"

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace sdp {

// Which component produced a media section (attribute x-sdp-origination).
enum class XSdpOriginationValueType : int32_t {
    // Numbering starts at 1, so a zero-initialised value matches no enumerator and prints as
    // "[Unknown tavrin::protocol::sdp::XSdpOriginationValueType=0]".
    kGetUserMedia = 1,
    kTranscoding = 2,
    kCreateOfferOrAnswer = 3,
    kMasterSlave = 4,
    kDefault = 5,
    kPackaging = 6,
    kMuxing = 7,
    kImport = 8,
    kDepackaging = 9,
    kRateRegulator = 10,
    kDemuxing = 11,
    kTimestampSplicing = 12,
    kPreDecoding = 13,
    kSourceApi = 14,
    kUnknown = -1,
};

template <>
struct SdpEnumTraits<XSdpOriginationValueType> {
    static constexpr XSdpOriginationValueType kUnknown = XSdpOriginationValueType::kUnknown;
    // The spelling is not uniform: "masterSlave" is in camel case and "rateregulator" has no
    // hyphen, while other compound words are hyphenated. These are the attribute's words, so
    // tidying them would change the text.
    static constexpr SdpEnumName<XSdpOriginationValueType> kNames[] = {
        {XSdpOriginationValueType::kGetUserMedia, "get-user-media"},
        {XSdpOriginationValueType::kTranscoding, "transcoding"},
        {XSdpOriginationValueType::kCreateOfferOrAnswer, "create-offer-or-answer"},
        {XSdpOriginationValueType::kMasterSlave, "masterSlave"},
        {XSdpOriginationValueType::kDefault, "default"},
        {XSdpOriginationValueType::kPackaging, "packaging"},
        {XSdpOriginationValueType::kMuxing, "muxing"},
        {XSdpOriginationValueType::kImport, "import"},
        {XSdpOriginationValueType::kDepackaging, "depackaging"},
        {XSdpOriginationValueType::kRateRegulator, "rateregulator"},
        {XSdpOriginationValueType::kDemuxing, "demuxing"},
        {XSdpOriginationValueType::kTimestampSplicing, "timestamp-splicing"},
        {XSdpOriginationValueType::kPreDecoding, "pre-decoding"},
        {XSdpOriginationValueType::kSourceApi, "source-api"},
        {XSdpOriginationValueType::kUnknown, "unknown"},
    };
};

// Has no default label, which lets compilers warn when an enumerator lacks a case. Each case
// returns, so the code after the switch runs only for numbers that are not enumerators.
inline std::ostream& operator<<(std::ostream& stream, XSdpOriginationValueType value) {
    switch (value) {
        case XSdpOriginationValueType::kGetUserMedia:
            return stream << "get-user-media";
        case XSdpOriginationValueType::kTranscoding:
            return stream << "transcoding";
        case XSdpOriginationValueType::kCreateOfferOrAnswer:
            return stream << "create-offer-or-answer";
        case XSdpOriginationValueType::kMasterSlave:
            return stream << "masterSlave";
        case XSdpOriginationValueType::kDefault:
            return stream << "default";
        case XSdpOriginationValueType::kPackaging:
            return stream << "packaging";
        case XSdpOriginationValueType::kMuxing:
            return stream << "muxing";
        case XSdpOriginationValueType::kImport:
            return stream << "import";
        case XSdpOriginationValueType::kDepackaging:
            return stream << "depackaging";
        case XSdpOriginationValueType::kRateRegulator:
            return stream << "rateregulator";
        case XSdpOriginationValueType::kDemuxing:
            return stream << "demuxing";
        case XSdpOriginationValueType::kTimestampSplicing:
            return stream << "timestamp-splicing";
        case XSdpOriginationValueType::kPreDecoding:
            return stream << "pre-decoding";
        case XSdpOriginationValueType::kSourceApi:
            return stream << "source-api";
        case XSdpOriginationValueType::kUnknown:
            return stream << "unknown";
    }
    // Keeps the raw number visible: a value of 42 ends in "=42]". Widening to int64_t holds every
    // int32_t value, negative ones included.
    return stream << "[Unknown tavrin::protocol::sdp::XSdpOriginationValueType=" << static_cast<int64_t>(value) << "]";
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
