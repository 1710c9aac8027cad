/*
 * Finds the clock rate of a media protocol in a table and falls back to a default rate on a miss.
 * Resolve also remembers the protocol it last found, which lets GetLastResolvedOrDefault return a
 * rate to callers that have no protocol at hand.
 */
#include "Media/ClockRateResolver.h"

#include "Common/System/Checks.h"

#include <utility>

namespace tavrin {
namespace media {

namespace {

// The table's entries as "protocol=rate", separated by ", ", in the table's order.
struct ClockRatesText {
    // Held by reference, so this wrapper must not outlive the table. It is used as a temporary
    // inside a single streaming expression.
    const ClockRateResolver::ClockRates& clockRates;
};

std::ostream& operator<<(std::ostream& stream, const ClockRatesText& text) {
    // Empty before the first entry, so no separator leads or trails: rates 8000 and 48000 for A
    // and B print as "A=8000, B=48000".
    const char* separator = "";
    for (const auto& entry : text.clockRates) {
        stream << separator << entry.first << "=" << entry.second;
        separator = ", ";
    }
    return stream;
}

}  // namespace

ClockRateResolver::ClockRateResolver(ClockResolverResolutionMissMode missMode, uint32_t defaultClockRate,
                                     ClockRates clockRates)
    : missMode_(missMode), defaultClockRate_(defaultClockRate), clockRates_(std::move(clockRates)) {}

uint32_t ClockRateResolver::Resolve(const pipeline::MediaProtocol& protocol) {
    const auto found = clockRates_.find(protocol);
    if (found != clockRates_.end()) {
        // Stored only on a hit, so a failed lookup keeps the earlier protocol.
        lastResolvedProtocol_.store(protocol);
        return found->second;
    }
    if (missMode_ == ClockResolverResolutionMissMode::kReturnDefaultWithDebugAssert) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to locate clock rate for protocol ["
                                       << protocol << "] in map [" << ClockRatesText{clockRates_}
                                       << "]. Will return default clock rate [" << defaultClockRate_ << "]");
    }
    return defaultClockRate_;
}

uint32_t ClockRateResolver::GetLastResolvedOrDefault() const {
    const pipeline::MediaProtocol last = lastResolvedProtocol_.load();
    // kUndefined is taken to mean that no lookup has succeeded yet.
    if (last == pipeline::MediaProtocol::kUndefined) {
        return defaultClockRate_;
    }
    const auto found = clockRates_.find(last);
    return found != clockRates_.end() ? found->second : defaultClockRate_;
}

void ClockRateResolver::Print(std::ostream* stream) const {
    *stream << "ClockRateResolver[ProtocolClockRates={" << ClockRatesText{clockRates_}
            << "}, Default=" << defaultClockRate_ << ", ClockResolverResolutionMissMode=" << missMode_
            << ", LastResolvedProtocol=" << lastResolvedProtocol_.load() << "]";
}

}  // namespace media
}  // namespace tavrin
