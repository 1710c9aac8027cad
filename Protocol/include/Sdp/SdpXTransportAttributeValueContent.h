#pragma once

#include "Protocol/Sdp/SdpCandidateAttributeCandidateType.h"
#include "Protocol/Sdp/SdpStringEnum.h"
#include "Protocol/Sdp/SdpXTransportPreferenceStrengthType.h"
#include "Protocol/Sdp/SdpXTransportRankType.h"
#include "Protocol/Sdp/SdpXTransportReliabilityType.h"

namespace tavrin {
namespace protocol {
namespace sdp {

// The content of an x-transport line: "relay require reliable primary", each word kept as written.
struct SdpXTransportAttributeValueContent {
    SdpStringEnum<SdpCandidateAttributeCandidateType> CandidateType;
    SdpStringEnum<SdpXTransportPreferenceStrengthType> PreferenceStrength;
    SdpStringEnum<SdpXTransportReliabilityType> Reliability;
    SdpStringEnum<SdpXTransportRankType> Rank;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
