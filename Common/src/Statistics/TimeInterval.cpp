#include "Common/Statistics/TimeInterval.h"

#include "Common/Logging/TimeLogging.h"
#include "Common/System/Checks.h"

namespace tavrin {
namespace statistics {

TimeInterval::TimeInterval(TimePoint&& endTime) : endTime_(endTime) {}

TimeInterval::TimeInterval(TimePoint&& endTime, TimePoint&& startTime) : endTime_(endTime), startTime_(startTime) {
    TAVRIN_DEBUG_ASSERT(endTime_ >= *startTime_, "TimeInterval shouldn't be constructed with an end time ["
                                                     << logging::TimeLogging::FormatDateTimeInZuluFormat(endTime_)
                                                     << "] that comes before the start time ["
                                                     << logging::TimeLogging::FormatDateTimeInZuluFormat(*startTime_)
                                                     << "]");
}

void TimeInterval::Print(std::ostream* stream) const {
    *stream << "TimeInterval[StartTime=";
    if (startTime_) {
        logging::TimeLogging::PrintTimePointInZuluFormat(*stream, *startTime_);
    } else {
        *stream << "N/A";
    }
    *stream << ", EndTime=";
    logging::TimeLogging::PrintTimePointInZuluFormat(*stream, endTime_);
    *stream << "]";
}

}  // namespace statistics
}  // namespace tavrin
