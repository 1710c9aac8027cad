/*
 * Checks that the timestamps of an H.264 video stream fit together, and forwards the payloads
 * without changing them. The first payload of an access unit must be later than the one before it,
 * in both media time and RTP time, and its two timestamps are remembered. The payloads that follow
 * must carry exactly that pair. The checks are debug assertions whose messages show the payload
 * and the value it was compared with.
 */
#include "Media/Video/H264TimestampsContinuityLoggingFilter.h"

#include "Common/Logging/LoggingVerbosityHelper.h"
#include "Common/System/Checks.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"

#include <ostream>

namespace tavrin {
namespace media {
namespace video {
namespace {

// Wraps a number so that the stream operator below prints it as a time: 1500 comes out as @1500us,
// where a bare int64_t would print as 1500.
struct MediaTime {
    int64_t microseconds;
};

std::ostream& operator<<(std::ostream& stream, MediaTime time) {
    return stream << "@" << time.microseconds << "us";
}

}  // namespace

void H264TimestampsContinuityLoggingFilter::ApplyFilter(pipeline::SharedPayloadFlow payload,
                                                        const pipeline::SharedPayloadSinkHandler& sink) {
    // Other payloads leave here before the video info is read, and they neither get checked nor
    // touch the remembered pair.
    if (payload->GetMediaType() != pipeline::MediaType::kVideo ||
        payload->GetMediaProtocol() != pipeline::MediaProtocol::kH264) {
        sink(payload);
        return;
    }
    const auto marker = payload->GetPayloadInfo().GetVideoInfo().marker;
    const int64_t mediaTimestamp = payload->GetTimeStamp().count();
    const uint64_t rtpTimestamp = payload->GetRtpTimeStamp();
    // False until a first payload of an access unit has been seen. A stream joined in the middle
    // of a unit thus passes unchecked up to the next unit.
    const bool known = lastAccessUnitMediaTimestamp_ && lastAccessUnitRtpTimestamp_;
    if (marker == pipeline::video::VideoMediaMarker::kFirstPayloadInAccessUnit) {
        if (known) {
            // The comparison is strict, so two access units with the same timestamp also trip it:
            // after a unit at 1000, one at 1001 passes and one at 1000 does not.
            TAVRIN_DEBUG_ASSERT(*lastAccessUnitMediaTimestamp_ < mediaTimestamp,
                                "Non-sequential MediaTimeStamp is found in payload ["
                                    << logging::LoggingVerbosityHelper::Verbose << *payload
                                    << "]. Previous MediaTimeStamp was [" << MediaTime{*lastAccessUnitMediaTimestamp_}
                                    << "]");
            TAVRIN_DEBUG_ASSERT(*lastAccessUnitRtpTimestamp_ < rtpTimestamp,
                                "Non-sequential RtpTimeStamp is found in payload ["
                                    << logging::LoggingVerbosityHelper::Verbose << *payload
                                    << "]. Previous RtpTimeStamp was [" << *lastAccessUnitRtpTimestamp_ << "]");
        }
        // Stored after the checks, which need the old pair; storing first would compare the
        // payload with itself. Both values are set together, so they come from the same payload.
        lastAccessUnitMediaTimestamp_ = mediaTimestamp;
        lastAccessUnitRtpTimestamp_ = rtpTimestamp;
        sink(payload);
        return;
    }
    // A payload inside the unit is compared but not stored, so the reference stays that of the
    // first payload and a drift cannot build up step by step.
    if (known) {
        TAVRIN_DEBUG_ASSERT(*lastAccessUnitMediaTimestamp_ == mediaTimestamp,
                            "MediaTimeStamp found in payload [" << logging::LoggingVerbosityHelper::Verbose << *payload
                                                                << "] is not equal to MediaTimeStamp ["
                                                                << MediaTime{*lastAccessUnitMediaTimestamp_}
                                                                << "] of the first payload of the current access unit");
        TAVRIN_DEBUG_ASSERT(*lastAccessUnitRtpTimestamp_ == rtpTimestamp,
                            "RtpTimeStamp found in payload [" << logging::LoggingVerbosityHelper::Verbose << *payload
                                                              << "] is not equal to RtpTimeStamp ["
                                                              << *lastAccessUnitRtpTimestamp_
                                                              << "] of the first payload of the current access unit");
    }
    sink(payload);
}

void H264TimestampsContinuityLoggingFilter::Print(std::ostream* stream) const {
    *stream << "H264TimestampsContinuityLoggingFilter[lastAccessUnitMediaTimestamp=";
    // Each value is tested on its own before it is read, as nothing is stored until the first
    // access unit begins.
    if (lastAccessUnitMediaTimestamp_) {
        *stream << MediaTime{*lastAccessUnitMediaTimestamp_};
    } else {
        *stream << "N/A";
    }
    *stream << "lastAccessUnitRtpTimestamp=";
    if (lastAccessUnitRtpTimestamp_) {
        *stream << *lastAccessUnitRtpTimestamp_;
    } else {
        *stream << "N/A";
    }
    *stream << "]";
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
