/*
 * Maps each series type to its own name and to the coarser resource group it is counted under, and
 * prints the type by its name. The returned strings are literals, so callers must not free them.
 */
#include "Webrtc/WebrtcStatisticsSeriesNameType.h"

namespace tavrin {
namespace webrtc {

const char* GetSeriesName(WebrtcStatisticsSeriesNameType type) {
    // There is no default case, so compilers can warn when a new enumerator is not handled.
    switch (type) {
        case WebrtcStatisticsSeriesNameType::StunBytesSent:
            return "StunBytesSent";
        case WebrtcStatisticsSeriesNameType::StunBytesReceived:
            return "StunBytesReceived";
        case WebrtcStatisticsSeriesNameType::DtlsBytesSent:
            return "DtlsBytesSent";
        case WebrtcStatisticsSeriesNameType::DtlsBytesReceived:
            return "DtlsBytesReceived";
        case WebrtcStatisticsSeriesNameType::RtcpBytesSent:
            return "RtcpBytesSent";
        case WebrtcStatisticsSeriesNameType::RtcpBytesReceived:
            return "RtcpBytesReceived";
        case WebrtcStatisticsSeriesNameType::PayloadBytes:
            return "PayloadBytes";
    }
    // Reached only for a value outside the listed enumerators, such as one cast from an integer.
    return "Unknown";
}

// Sent and received bytes share a group, so both Stun types give Stun; the direction can only be
// told from GetSeriesName.
const char* GetMonitoredResourceType(WebrtcStatisticsSeriesNameType type) {
    switch (type) {
        case WebrtcStatisticsSeriesNameType::StunBytesSent:
        case WebrtcStatisticsSeriesNameType::StunBytesReceived:
            return "Stun";
        case WebrtcStatisticsSeriesNameType::DtlsBytesSent:
        case WebrtcStatisticsSeriesNameType::DtlsBytesReceived:
            return "Dtls";
        case WebrtcStatisticsSeriesNameType::RtcpBytesSent:
        case WebrtcStatisticsSeriesNameType::RtcpBytesReceived:
            return "Rtcp";
        case WebrtcStatisticsSeriesNameType::PayloadBytes:
            return "Media";
    }
    return "Unknown";
}

std::ostream& operator<<(std::ostream& stream, const WebrtcStatisticsSeriesNameType& type) {
    return stream << GetSeriesName(type);
}

}  // namespace webrtc
}  // namespace tavrin
