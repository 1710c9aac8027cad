#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

namespace tavrin {
namespace webrtc {

// The byte counters of a peer connection's socket, by the series name they are published under.
enum class WebrtcStatisticsSeriesNameType : uint8_t {
    StunBytesSent = 0,
    StunBytesReceived = 1,
    DtlsBytesSent = 2,
    DtlsBytesReceived = 3,
    RtcpBytesSent = 4,
    RtcpBytesReceived = 5,
    PayloadBytes = 6,
};

// The series name ("StunBytesSent" ...); "Unknown" for any other value.
const char* GetSeriesName(WebrtcStatisticsSeriesNameType type);
// The monitored-resource type: "Stun", "Dtls", "Rtcp" or "Media"; "Unknown" for any other value.
const char* GetMonitoredResourceType(WebrtcStatisticsSeriesNameType type);
std::ostream& operator<<(std::ostream& stream, const WebrtcStatisticsSeriesNameType& type);

}  // namespace webrtc
}  // namespace tavrin
