/*
 * Maps each byte-count kind to a fixed text through one private switch, which yields null for a
 * value outside the enumeration. Both public functions go through that switch and differ only in
 * what they make of the null: the series name falls back to a constant, while the stream operator
 * prints the number.
 */
#include "Rtp/RtpByteCountStatisticsSeriesNameType.h"

namespace tavrin {
namespace protocol {
namespace rtp {
namespace {

const char* KnownName(RtpByteCountStatisticsSeriesNameType type) {
    // There is no default label, so a compiler that checks enum switches can report an enumerator
    // added without a name here.
    switch (type) {
        case RtpByteCountStatisticsSeriesNameType::MediaBytesSent:
            return "MediaBytesSent";
        case RtpByteCountStatisticsSeriesNameType::MediaBytesReceived:
            return "MediaBytesReceived";
        case RtpByteCountStatisticsSeriesNameType::FecBytesSent:
            return "FecBytesSent";
        case RtpByteCountStatisticsSeriesNameType::FecBytesReceived:
            return "FecBytesReceived";
        case RtpByteCountStatisticsSeriesNameType::HeaderBytesSent:
            return "HeaderBytesSent";
        case RtpByteCountStatisticsSeriesNameType::HeaderBytesReceived:
            return "HeaderBytesReceived";
        case RtpByteCountStatisticsSeriesNameType::PayloadBytesSent:
            return "PayloadBytesSent";
        case RtpByteCountStatisticsSeriesNameType::PayloadBytesReceived:
            return "PayloadBytesReceived";
        case RtpByteCountStatisticsSeriesNameType::FooterBytesSent:
            return "FooterBytesSent";
        case RtpByteCountStatisticsSeriesNameType::FooterBytesReceived:
            return "FooterBytesReceived";
        case RtpByteCountStatisticsSeriesNameType::RtpBytesSent:
            return "RtpBytesSent";
        case RtpByteCountStatisticsSeriesNameType::RtpBytesReceived:
            return "RtpBytesReceived";
    }
    return nullptr;
}

}  // namespace

const char* GetSeriesName(RtpByteCountStatisticsSeriesNameType type) {
    const char* name = KnownName(type);
    // All values outside the enumeration share this one name, so the number can be told only from
    // the stream operator's output.
    return name != nullptr ? name : "Unknown";
}

std::ostream& operator<<(std::ostream& stream, RtpByteCountStatisticsSeriesNameType type) {
    const char* name = KnownName(type);
    if (name != nullptr) {
        return stream << name;
    }
    // The value 12, one past the last enumerator, ends in "=12]". A scoped enum does not convert
    // to an integer by itself, hence the cast.
    return stream << "[Unknown tavrin::protocol::rtp::RtpByteCountStatisticsSeriesNameType="
                  << static_cast<unsigned>(type) << "]";
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
