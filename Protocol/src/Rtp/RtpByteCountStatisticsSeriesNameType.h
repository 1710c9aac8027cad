#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace rtp {

// The kind of byte count a counting stage adds up; its printed name is also its series name.
enum class RtpByteCountStatisticsSeriesNameType : uint16_t {
    MediaBytesSent = 0,
    MediaBytesReceived = 1,
    FecBytesSent = 2,
    FecBytesReceived = 3,
    HeaderBytesSent = 4,
    HeaderBytesReceived = 5,
    PayloadBytesSent = 6,
    PayloadBytesReceived = 7,
    FooterBytesSent = 8,
    FooterBytesReceived = 9,
    RtpBytesSent = 10,
    RtpBytesReceived = 11,
};

// The series name: "Unknown" for a value outside the enumeration.
const char* GetSeriesName(RtpByteCountStatisticsSeriesNameType type);

std::ostream& operator<<(std::ostream& stream, RtpByteCountStatisticsSeriesNameType type);

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
