#pragma once

#include "Common/System/TavrinDebugAssert.h"

#include <cstdint>
#include <optional>
#include <sstream>

#if defined(__GNUC__)
#define TAVRIN_SDP_COLD __attribute__((cold))
#else
#define TAVRIN_SDP_COLD
#endif

namespace tavrin {
namespace protocol {
namespace sdp {

// One report of refused outside input: "<file>:<line>: <message>" at Warn through the process-wide
// logger, at most one per 5 seconds per reporting site (unless throttling of log-only checks is
// switched off), with the count of the reports dropped since. It never fails a test or a check.
// Every report is counted under "sdp-refused"; only one that passes composes its message.
class SdpParseReport {
public:
    // Cold: a report stands only on the path of a refusal, which the compiler then lays out apart
    // from the code that reads what is accepted.
    TAVRIN_SDP_COLD SdpParseReport(system::DebugAssertSite& site, const char* file, int line);
    SdpParseReport(const SdpParseReport&) = delete;
    SdpParseReport& operator=(const SdpParseReport&) = delete;

    // False when the site's throttle drops this report: nothing is composed.
    bool IsActive() const { return active_; }
    std::ostream& Stream() { return *message_; }
    // Writes the report once; the report is inactive afterwards.
    void Finish();

private:
    const char* const file_;
    const int line_;
    uint64_t dropped_ = 0;
    bool active_;
    std::optional<std::ostringstream> message_;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
