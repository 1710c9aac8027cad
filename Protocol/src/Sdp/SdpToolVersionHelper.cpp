/*
 * Reads a time stamp out of the version text of the tavrin entry in a map of tools. A missing
 * entry and an unreadable text both give none, but only the second is logged.
 */
#include "Protocol/Sdp/SdpToolVersionHelper.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/LoggerSingleton.h"
#include "Common/Logging/TimeLogging.h"
#include "Sdp/SdpParseUtilities.h"

namespace tavrin {
namespace protocol {
namespace sdp {

namespace {

constexpr const char* kTavrinTool = "tavrin";
// Days from 1970-01-01 to 2018-09-02.
constexpr int64_t kJitterInMsDays = 17776;

}  // namespace

// 24 * 17776 is 426,624 hours, which makes 1,535,846,400,000,000 microseconds since 1970-01-01.
const SdpToolVersionHelper::TimeStamp SdpToolVersionHelper::kJitterInMsTimeStamp{
    std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::hours(24 * kJitterInMsDays))};

boost::optional<SdpToolVersionHelper::TimeStamp> SdpToolVersionHelper::TryGetTavrinToolAsSystemTimeStamp(
    const std::unordered_map<std::string, std::string>& tools) {
    const auto tool = tools.find(kTavrinTool);
    if (tool == tools.end()) {
        return boost::none;
    }
    logging::TimeLogging::TimePoint timePoint;
    if (!logging::TimeLogging::TryZuluFormatToDateTime(tool->second, &timePoint)) {
        // The text comes from the map and may be of any length, so the log is throttled and shows
        // at most its first 256 bytes.
        TAVRIN_LOG_THROTTLED_SITE(::tavrin::logging::LoggerSingleton::singletonLogger_, Warn,
                                  SdpParseUtilities::kReportInterval)
            << "Unable to convert value from [" << kTavrinTool << "] tool line [" << tool->second.substr(0, 256)
            << "] to system clock";
        return boost::none;
    }
    return timePoint;
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
