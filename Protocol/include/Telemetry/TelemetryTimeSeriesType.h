/*
 * Numbers the measurement series and gives each a printable name. The values run from 0 to 30
 * without a gap, and the count after them is one more than the highest. The enumeration, the count
 * and the switch in the stream operator list the same set, so a change to one has to be carried to
 * the others.
 */
#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace telemetry {

// The series of measurements a metric belongs to.
enum class TelemetryTimeSeriesType : uint32_t {
    // Values are written out, so moving a line does not renumber a series; inserting one in the
    // middle with a number already in use would give two names one value, and the switch below
    // would no longer compile.
    RoundTripTime = 0,
    Initialized = 1,
    Provisioned = 2,
    SetupCompleted = 3,
    Offset = 4,
    TimeToFirstFrame = 5,
    Playing = 6,
    Stalled = 7,
    Buffering = 8,
    Stopped = 9,
    BitRateAdaptation = 10,
    ResolutionChanged = 11,
    FrameRateChanged = 12,
    FramesDropped = 13,
    PacketsLost = 14,
    PictureLost = 15,
    PlayoutDelayChanged = 16,
    CodecChanged = 17,
    MetricDropped = 18,
    NetworkOffline = 19,
    NetworkOnline = 20,
    PlayerEvent = 21,
    Seeking = 22,
    DisplayResolutionChanged = 23,
    ApplicationForeground = 24,
    ApplicationBackground = 25,
    DownlinkThroughputCapacity = 26,
    NetworkType = 27,
    VideoBitRate = 28,
    AudioBitRate = 29,
    // The highest value. A series added after it takes 31, needs its own case in the operator
    // below and raises the count to 32.
    OnTimePercentage = 30,
};

// Has the enumeration's underlying type, so a series cast to uint32_t compares with it directly:
// 30 is below the count and names a series, 31 is not and does not. It also fits as the size of a
// table indexed by series.
constexpr uint32_t kTelemetryTimeSeriesTypeCount = 31;

// Inline because the header may be included in several source files, which would otherwise each
// define the function.
inline std::ostream& operator<<(std::ostream& stream, TelemetryTimeSeriesType value) {
    // There is no default case, so a compiler that checks switches over enumerations can report a
    // series without a name here. The texts repeat the enumerators' spelling.
    switch (value) {
        case TelemetryTimeSeriesType::RoundTripTime:
            return stream << "RoundTripTime";
        case TelemetryTimeSeriesType::Initialized:
            return stream << "Initialized";
        case TelemetryTimeSeriesType::Provisioned:
            return stream << "Provisioned";
        case TelemetryTimeSeriesType::SetupCompleted:
            return stream << "SetupCompleted";
        case TelemetryTimeSeriesType::Offset:
            return stream << "Offset";
        case TelemetryTimeSeriesType::TimeToFirstFrame:
            return stream << "TimeToFirstFrame";
        case TelemetryTimeSeriesType::Playing:
            return stream << "Playing";
        case TelemetryTimeSeriesType::Stalled:
            return stream << "Stalled";
        case TelemetryTimeSeriesType::Buffering:
            return stream << "Buffering";
        case TelemetryTimeSeriesType::Stopped:
            return stream << "Stopped";
        case TelemetryTimeSeriesType::BitRateAdaptation:
            return stream << "BitRateAdaptation";
        case TelemetryTimeSeriesType::ResolutionChanged:
            return stream << "ResolutionChanged";
        case TelemetryTimeSeriesType::FrameRateChanged:
            return stream << "FrameRateChanged";
        case TelemetryTimeSeriesType::FramesDropped:
            return stream << "FramesDropped";
        case TelemetryTimeSeriesType::PacketsLost:
            return stream << "PacketsLost";
        case TelemetryTimeSeriesType::PictureLost:
            return stream << "PictureLost";
        case TelemetryTimeSeriesType::PlayoutDelayChanged:
            return stream << "PlayoutDelayChanged";
        case TelemetryTimeSeriesType::CodecChanged:
            return stream << "CodecChanged";
        case TelemetryTimeSeriesType::MetricDropped:
            return stream << "MetricDropped";
        case TelemetryTimeSeriesType::NetworkOffline:
            return stream << "NetworkOffline";
        case TelemetryTimeSeriesType::NetworkOnline:
            return stream << "NetworkOnline";
        case TelemetryTimeSeriesType::PlayerEvent:
            return stream << "PlayerEvent";
        case TelemetryTimeSeriesType::Seeking:
            return stream << "Seeking";
        case TelemetryTimeSeriesType::DisplayResolutionChanged:
            return stream << "DisplayResolutionChanged";
        case TelemetryTimeSeriesType::ApplicationForeground:
            return stream << "ApplicationForeground";
        case TelemetryTimeSeriesType::ApplicationBackground:
            return stream << "ApplicationBackground";
        case TelemetryTimeSeriesType::DownlinkThroughputCapacity:
            return stream << "DownlinkThroughputCapacity";
        case TelemetryTimeSeriesType::NetworkType:
            return stream << "NetworkType";
        case TelemetryTimeSeriesType::VideoBitRate:
            return stream << "VideoBitRate";
        case TelemetryTimeSeriesType::AudioBitRate:
            return stream << "AudioBitRate";
        case TelemetryTimeSeriesType::OnTimePercentage:
            return stream << "OnTimePercentage";
    }
    // Values outside the list still print, with their number: 31 ends in "=31]". The underlying
    // type is fixed, so casting any uint32_t to the enumeration is well defined and can lead here.
    // The cast to an integer keeps the stream from choosing this operator again.
    return stream << "[Unknown tavrin::protocol::telemetry::TelemetryTimeSeriesType=" << static_cast<uint64_t>(value)
                  << "]";
}

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
