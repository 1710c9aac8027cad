/*
 * Maps the time stamps of payloads from changing groups onto one output time line, in media time
 * and in RTP ticks. Overlap groups share one base, taken from the first payload, while an
 * insertion group gets a base just after the last output at the moment it is entered. Each payload
 * is then placed by its distance from its own group's bases, which the caller supplies. The object
 * remembers the current group, the last output and the last duration, so payloads must be passed
 * in output order.
 */
#include "Stream/Switching/Groups/GroupTimeStampCalculationStrategy.h"

#include "Common/Logging/LogStatement.h"
#include "Common/System/Checks.h"
#include "Protocol/Sdp/SdpAccessHelper.h"
#include "Protocol/Sdp/SdpMedia.h"

#include <cmath>
#include <limits>

namespace tavrin {
namespace media {
namespace stream {
namespace switching {
namespace groups {
namespace {

constexpr std::chrono::microseconds kFallbackDuration{1000};

// Ticks of the clock rate in the duration, rounded half away from zero and kept to 64 bits.
uint64_t TicksOf(std::chrono::microseconds duration, uint32_t clockRate) {
    const double ticks = std::round(static_cast<double>(duration.count()) * clockRate / 1000000.0);
    // Converting a negative double to an unsigned integer is undefined, so such durations give 0
    // ticks.
    if (ticks <= 0) {
        return 0;
    }
    // The bound is 2^64, as the largest uint64_t has no exact double; from this value on the cast
    // below would be undefined.
    if (ticks >= 18446744073709551616.0) {
        return std::numeric_limits<uint64_t>::max();
    }
    return static_cast<uint64_t>(ticks);
}

}  // namespace

GroupTimeStampCalculationStrategy::GroupTimeStampCalculationStrategy(
    const std::vector<std::unique_ptr<const GroupContext>>& groupContexts,
    const std::shared_ptr<logging::Logger>& logger)
    : logger_(logger), clockRates_([&groupContexts] {
          GroupClockRates rates;
          for (const auto& group : groupContexts) {
              // Each group needs an input whose description has at least one media section; only
              // the first section is read.
              const auto media = group->groupInput->GetSdp()->GetSdpMedias().front();
              rates.clockRatesByProtocol[group->groupId] = protocol::sdp::SdpAccessHelper::GetClockRates(media);
              rates.defaultClockRates[group->groupId] = protocol::sdp::SdpAccessHelper::GetFirstClockRate(media);
          }
          return rates;
      }()) {}

GroupTimeStampCalculationStrategy::GroupTimeStampCalculationStrategy(const GroupClockRates& clockRates,
                                                                     const std::shared_ptr<logging::Logger>& logger)
    : logger_(logger), clockRates_(clockRates) {}

// Copies the clock rates and the logger but not the running state, so the clone starts as if no
// payload had been seen.
std::shared_ptr<GroupTimeStampCalculationStrategy> GroupTimeStampCalculationStrategy::Clone() const {
    return std::make_shared<GroupTimeStampCalculationStrategy>(clockRates_, logger_);
}

void GroupTimeStampCalculationStrategy::OnGroupSwitched(const Identifier& groupId, const pipeline::Payload& payload) {
    const auto rates = clockRates_.clockRatesByProtocol.find(groupId);
    TAVRIN_CHECK(rates != clockRates_.clockRatesByProtocol.end(),
                 "Programming error: Unable to locate clock rates for group [" << groupId << "]");
    uint32_t clockRate = 0;
    // The rate is chosen by the protocol of the group's first payload after the switch; a protocol
    // the description does not list gets the group's default rate.
    const auto byProtocol = rates->second.find(payload.GetMediaProtocol());
    if (byProtocol != rates->second.end()) {
        clockRate = byProtocol->second;
    } else {
        const auto fallback = clockRates_.defaultClockRates.find(groupId);
        TAVRIN_CHECK(fallback != clockRates_.defaultClockRates.end(),
                     "Programming error: Unable to locate default clock rate for payload [" << payload << "]");
        clockRate = fallback->second;
    }
    clockRate_ = clockRate;
    // Forgets the duration of the group just left, so a later insertion cannot be spaced by a
    // value from an older group.
    lastDuration_ = std::chrono::microseconds(0);
    currentGroup_ = groupId;
}

std::pair<GroupTimeStampCalculationStrategy::TimePoint, uint64_t>
GroupTimeStampCalculationStrategy::CalculateTimeStamps(const Identifier& groupId, const GroupType& type,
                                                       const TimePoint& timestampBase, const uint64_t& rtpTimestampBase,
                                                       const std::shared_ptr<const pipeline::Payload>& payload) {
    // Until a first overlap payload is accepted there is no base to build on. A payload of another
    // type leaves the state untouched, so the one after it is still treated as the first.
    if (!currentGroup_) {
        if (type != GroupType::kOverlap) {
            TAVRIN_DEBUG_ASSERT(false, "First payload [" << *payload
                                                         << "] is expected to come from an overlap group, but got "
                                                            "group with id ["
                                                         << groupId << "] and type [" << type << "]");
            return {TimePoint::min(), 0};
        }
        overlapBase_ = {TimePoint(payload->GetTimeStamp()), payload->GetRtpTimeStamp()};
    }
    const std::chrono::microseconds elapsed = payload->GetTimeStamp() - timestampBase.time_since_epoch();
    // Unsigned arithmetic wraps, which still gives the right sum for a payload before its base:
    // with base 1000, payload 900 and output base 5000, the result is 4900.
    const uint64_t elapsedRtp = payload->GetRtpTimeStamp() - rtpTimestampBase;
    std::pair<TimePoint, uint64_t> result;
    if (type == GroupType::kOverlap) {
        if (!currentGroup_ || *currentGroup_ != groupId) {
            OnGroupSwitched(groupId, *payload);
        }
        // The base stays the same when the overlap group changes. With an output base of 2000000
        // us, a payload at 7040000 us from a group based at 7000000 us comes out at 2040000 us.
        result = {overlapBase_.first + elapsed, overlapBase_.second + elapsedRtp};
    } else if (type == GroupType::kInsertion) {
        // currentGroup_ is set here, since an insertion payload without one has returned above.
        if (*currentGroup_ != groupId) {
            if (lastDuration_.count() == 0) {
                TAVRIN_LOG(logger_, Warn)
                    << "Do not have a non-zero duration from a previous overlap payload while switching to group "
                       "with id ["
                    << groupId << "]. Will set duration to 1ms to ensure strict monotonicity.";
                lastDuration_ = kFallbackDuration;
            }
            // Must run before OnGroupSwitched, which replaces the clock rate and zeroes the
            // duration of the group being left. After a last output at 5000000 us with a duration
            // of 20000 us at 48000 Hz, the insertion starts at 5020000 us and 960 ticks later.
            insertionBase_ = {lastOutput_.first + lastDuration_,
                              lastOutput_.second + TicksOf(lastDuration_, clockRate_)};
            OnGroupSwitched(groupId, *payload);
        }
        result = {insertionBase_.first + elapsed, insertionBase_.second + elapsedRtp};
    } else {
        TAVRIN_FAIL("Unrecognized group type [" << type << "] with payload: " << *payload);
    }
    lastOutput_ = result;
    // A payload without a usable duration leaves the last known one of the same group in place.
    if (payload->GetDuration().count() > 0 && payload->GetDuration() != pipeline::Payload::kDurationNotSet) {
        lastDuration_ = payload->GetDuration();
    }
    return result;
}

}  // namespace groups
}  // namespace switching
}  // namespace stream
}  // namespace media
}  // namespace tavrin
