#pragma once

#include "Common/Logging/TimeLogging.h"
#include "Common/System/IPrintable.h"

#include <boost/date_time/posix_time/posix_time.hpp>

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace media {

// The UTC wall-clock time of a segment's RTP time stamp, with the RTP clock rate.
class PlaybackHeadTimeBase final : public system::IPrintable {
public:
    PlaybackHeadTimeBase(const boost::posix_time::ptime& utcTimeBase, uint64_t rtpTimeStampAtTimeBase,
                         uint32_t rtpClockRate)
        : utcTimeBase_(utcTimeBase), rtpTimeStampAtTimeBase_(rtpTimeStampAtTimeBase), rtpClockRate_(rtpClockRate) {}

    const boost::posix_time::ptime& GetUtcTimeBase() const { return utcTimeBase_; }
    uint64_t GetRtpTimeStampAtTimeBase() const { return rtpTimeStampAtTimeBase_; }
    uint32_t GetRtpClockRate() const { return rtpClockRate_; }

    void Print(std::ostream* stream) const override {
        *stream << "PlaybackHeadTimeBase[utcTimeBase=";
        if (utcTimeBase_.is_special()) {
            *stream << boost::posix_time::to_simple_string(utcTimeBase_);
        } else {
            logging::TimeLogging::DateTimeToStreamInZuluFormat(stream, utcTimeBase_);
        }
        *stream << ", rtpTimeStampAtTimeBase=" << rtpTimeStampAtTimeBase_ << ", rtpClockRate=" << rtpClockRate_ << "]";
    }

private:
    boost::posix_time::ptime utcTimeBase_;
    uint64_t rtpTimeStampAtTimeBase_;
    uint32_t rtpClockRate_;
};

}  // namespace media
}  // namespace tavrin
