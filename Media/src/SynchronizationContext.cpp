/*
 * Maps the RTP timestamps of one SSRC to playback times on the local steady clock. The mapping
 * rests on an anchor, the RTP timestamp that belongs to the time base: the first payload sets a
 * temporary one, and sender reports replace it. The stream's own report and the master update may
 * arrive in either order; the anchor is computed as soon as both are there. GetPlaybackTimeStamp
 * applies the anchor and records how late each payload is, which TryGetPlaybackTimeLag later
 * reports. The entry points lock mutex_, and the helpers they call rely on that lock being held.
 */
#include "Media/SynchronizationContext.h"

#include "Media/NtpTimeStampConversions.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Math/MedianFactory.h"
#include "Common/Math/RollingExtremumFactory.h"
#include "Common/System/Checks.h"

#include <cmath>
#include <cstdlib>
#include <ios>
#include <limits>

namespace tavrin {
namespace media {

namespace {

// Exactly representable as a double, unlike the largest uint64_t, which would round up to this
// value. Comparing with >= therefore catches every double that is too large for the cast.
constexpr double kTwoTo64 = 18446744073709551616.0;
// In microseconds. A recalculated anchor that differs by less than 20 ms is dropped, so small
// variations between sender reports do not shift playback.
constexpr int64_t kAllowedAnchorChange = 20000;
// In microseconds, so five seconds. The rolling statistics and the age test in
// TryGetPlaybackTimeLag use the same window.
constexpr int64_t kLagWindow = 5000000;

// Signed, so that two times can be subtracted in either order.
int64_t NtpToMicroseconds(uint64_t ntp) {
    return NtpTimeStampConversions::ToMicroseconds(ntp);
}

// RTP ticks to microseconds, to the nearest, saturating.
uint64_t TicksToMicroseconds(uint64_t ticks, uint32_t clockRate) {
    // 160 ticks at a clock rate of 8000 give 20000 microseconds.
    const double value = std::round(static_cast<double>(ticks) * 1000000.0 / static_cast<double>(clockRate));
    // Converting a double beyond the target range is undefined behaviour, hence the test before
    // the cast.
    return value >= kTwoTo64 ? std::numeric_limits<uint64_t>::max() : static_cast<uint64_t>(value);
}

// Microseconds to RTP ticks, to the nearest, held to 0 .. 2^64 - 1.
uint64_t MicrosecondsToTicks(int64_t microseconds, uint32_t clockRate) {
    // 20000 microseconds at a clock rate of 90000 give 1800 ticks.
    const double value = std::round(static_cast<double>(microseconds) * static_cast<double>(clockRate) / 1000000.0);
    if (value <= 0) {
        return 0;
    }
    return value >= kTwoTo64 ? std::numeric_limits<uint64_t>::max() : static_cast<uint64_t>(value);
}

uint64_t MicrosecondsToNtp(int64_t total) {
    return NtpTimeStampConversions::FromMicroseconds(total);
}

// A microsecond count as a signed one, saturating.
int64_t Signed(uint64_t microseconds) {
    // Stopping at the largest positive value also means that callers can negate the result without
    // overflow.
    return microseconds > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())
               ? std::numeric_limits<int64_t>::max()
               : static_cast<int64_t>(microseconds);
}

// A time point moved by a signed distance, held to the range of the count.
int64_t Saturated(__int128 value) {
    // Callers add or subtract 64-bit values in 128 bits, where the sum cannot overflow, and narrow
    // it once at the end.
    if (value > std::numeric_limits<int64_t>::max()) {
        return std::numeric_limits<int64_t>::max();
    }
    if (value < std::numeric_limits<int64_t>::min()) {
        return std::numeric_limits<int64_t>::min();
    }
    return static_cast<int64_t>(value);
}

// An optional statistic: fixed with two digits, or in the stream's format; "N/A" when empty.
struct Statistic {
    boost::optional<double> value;
    bool fixed;
};

std::ostream& operator<<(std::ostream& stream, const Statistic& statistic) {
    if (!statistic.value) {
        return stream << "N/A";
    }
    if (!statistic.fixed) {
        return stream << *statistic.value;
    }
    // Format and precision belong to the caller's stream, so they are saved here and put back
    // below; otherwise later numbers in the same output would stay fixed with two digits.
    const std::ios_base::fmtflags flags = stream.flags();
    const std::streamsize precision = stream.precision();
    stream << std::fixed;
    stream.precision(2);
    stream << *statistic.value;
    stream.flags(flags);
    stream.precision(precision);
    return stream;
}

// A change of the anchor in microseconds, or "N/A" when there was no anchor before.
struct OptionalMicroseconds {
    // A reference, not a copy: the wrapper is meant to live within one output expression, while
    // the optional it names still exists.
    const boost::optional<int64_t>& value;
};

std::ostream& operator<<(std::ostream& stream, const OptionalMicroseconds& text) {
    return text.value ? stream << *text.value << "us" : stream << "N/A";
}

struct OptionalProtocol {
    const boost::optional<pipeline::MediaProtocol>& value;
};

std::ostream& operator<<(std::ostream& stream, const OptionalProtocol& text) {
    return text.value ? stream << *text.value : stream << "N/A";
}

struct OptionalReport {
    const std::shared_ptr<const ISenderReportInfo>& value;
};

std::ostream& operator<<(std::ostream& stream, const OptionalReport& text) {
    return text.value ? stream << *text.value : stream << "NULL";
}

}  // namespace

void SynchronizationContext::AdjustedSenderReportInfo::Print(std::ostream* stream) const {
    *stream << "AdjustedSenderReportInfo[Ssrc=" << GetSsrc() << ", RtpTimeStamp=" << rtpTimeStamp_
            << ", NtpTimeStamp=" << ntpTimeStamp_ << ", offsetToOriginalSR=" << offsetToOriginalSR_ << "us]";
}

// The clock rate starts at the resolver's default and stays there until the first payload names
// its protocol. Median, maximum and minimum of the lag share the five-second window.
SynchronizationContext::SynchronizationContext(
    const pipeline::PayloadIdentifier& payloadIdentifier, const std::shared_ptr<ClockRateResolver>& clockRateResolver,
    const protocol::sdp::SdpMediaValueType& mediaType, const std::shared_ptr<const math::MedianFactory>& medianFactory,
    const std::shared_ptr<const math::RollingExtremumFactory>& rollingExtremumFactory,
    const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<logging::Logger>& logger)
    : payloadIdentifier_(payloadIdentifier),
      clockRateResolver_(clockRateResolver),
      mediaType_(mediaType),
      playbackTimeLagMedian_(medianFactory->CreateMedian<double>(std::chrono::microseconds(kLagWindow))),
      playbackTimeLagMaximum_(rollingExtremumFactory->CreateIntervalExponentialMovingMaximum<double>(
          0.5, std::chrono::microseconds(kLagWindow))),
      playbackTimeLagMinimum_(rollingExtremumFactory->CreateIntervalExponentialMovingMinimum<double>(
          0.1, std::chrono::microseconds(kLagWindow))),
      timeProvider_(timeProvider),
      logger_(logger),
      lagLogThrottle_(timeProvider, LagRange(), boost::none, TimePoint::min(), 2, 10),
      senderReportLogThrottle_(timeProvider, 1, 4, 2, 10),
      clockRate_(clockRateResolver->GetDefaultClockRate()) {}

// Keeps the newest report of this stream and recalculates the anchor if a master update is already
// known. A null report or one for another SSRC is asserted and dropped, leaving the state as it
// was.
void SynchronizationContext::OnNewSenderReport(const std::shared_ptr<const ISenderReportInfo>& report) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!report || report->GetSsrc() != payloadIdentifier_) {
        TAVRIN_DEBUG_ASSERT(false, "Trying to supply invalid sender report with SSRC ["
                                       << (report ? report->GetSsrc() : pipeline::PayloadIdentifier())
                                       << "] to context for [" << payloadIdentifier_ << "]. Full context ["
                                       << Unlocked() << "]");
        return;
    }
    // Stored before the log line and the recalculation, since both read it. Messages written under
    // the lock print through Unlocked(), because Print would lock mutex_ a second time.
    mostRecentSenderReport_ = report;
    boost::optional<double> rate;
    if (senderReportLogThrottle_.ShouldLog(&rate)) {
        TAVRIN_LOG(logger_, Info) << "[" << Unlocked() << "] received SenderReport [" << *report
                                  << "] -- rate throttle at [" << rate.value_or(0.0)
                                  << "] logs per second over the last [1s]";
    }
    // Without a master update the report simply waits in its member; OnMasterSenderReportUpdate
    // picks it up.
    if (masterSenderReportUpdate_) {
        UpdateTimeBaseAndCalculateRtpAtTimeBase(masterSenderReportUpdate_->timeBase);
    }
}

// Counterpart of OnNewSenderReport for the master's side. The update is stored even when this
// stream has no report yet, so that the first report can complete the pair.
void SynchronizationContext::OnMasterSenderReportUpdate(const MasterSenderReportUpdate& update) {
    std::lock_guard<std::mutex> lock(mutex_);
    masterSenderReportUpdate_ = update;
    TAVRIN_LOG(logger_, Debug) << "OnMasterSenderReportUpdate [" << OptionalReport{update.masterSenderReportInfo}
                               << "] for context [" << Unlocked() << "]";
    if (mostRecentSenderReport_) {
        UpdateTimeBaseAndCalculateRtpAtTimeBase(update.timeBase);
    } else {
        TAVRIN_LOG(logger_, Debug) << "Deferring timebase update for [" << Unlocked()
                                   << "] until it has received a sender report.";
    }
}

// Adopts the given time base and then recalculates the anchor. Time bases are compared by pointer,
// not by value: when the service moves the shared object, the pointer stays the same and the new
// value is seen at the next Get().
void SynchronizationContext::UpdateTimeBaseAndCalculateRtpAtTimeBase(
    const std::shared_ptr<const SynchronizationTimeBase>& timeBase) {
    if (timeBase_ && timeBase_ != timeBase) {
        const int64_t previous = timeBase_->Get();
        const int64_t next = timeBase->Get();
        TAVRIN_LOG(logger_, Debug) << "[" << Unlocked() << "] updating timeBase by [" << next - previous
                                   << "us] from [@" << previous << "us] to [@" << next << "us]";
        timeBase_ = timeBase;
    } else if (!timeBase_) {
        timeBase_ = timeBase;
    }
    // Comes after timeBase_ is set, because the calculation dereferences it when it logs the
    // result.
    CalculateAndSetRtpAtTimeBase();
}

// GCC 12 takes the storage of an empty boost::optional of a trivially copyable type for uninitialized when it
// is copied or compared: boost copies the storage whole and reads it only when a value is set.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
// Finds the RTP timestamp this stream had at the moment the master report describes. The NTP
// distance between the two reports is turned into ticks and applied to the RTP timestamp of the
// stream's own report. For example, with an own report at RTP 90000, a clock rate of 90000 and a
// master report one second later, the anchor is 180000.
void SynchronizationContext::CalculateAndSetRtpAtTimeBase() {
    if (!mostRecentSenderReport_) {
        TAVRIN_DEBUG_ASSERT(false, "Trying to calculate RTP timestamp for SSRC ["
                                       << payloadIdentifier_ << "] without a sender report. Full context ["
                                       << Unlocked() << "]");
        return;
    }
    // The update may carry a null report, as CalculateSenderReportInfoAtRtpTimeStamp returns null
    // when it has no report to start from. The former anchor is then kept.
    if (!masterSenderReportUpdate_ || !masterSenderReportUpdate_->masterSenderReportInfo) {
        TAVRIN_DEBUG_ASSERT(false, "Trying to calculate RTP timestamp for SSRC ["
                                       << payloadIdentifier_ << "] without a master sender report. Full context ["
                                       << Unlocked() << "]");
        return;
    }
    if (rtpTimeStampAtTimeBase_ && isTimeBaseTemporary_) {
        TAVRIN_LOG(logger_, Debug) << "Context for SSRC [" << payloadIdentifier_ << "] [" << mediaType_
                                   << "] is transitioning from a temporary time base to one calculated based on "
                                      "sender reports";
    }
    // Positive when the master report lies later than the stream's own. Only this difference
    // counts, so both senders' NTP clocks have to agree.
    const int64_t toMaster = NtpToMicroseconds(masterSenderReportUpdate_->masterSenderReportInfo->GetNtpTimeStamp()) -
                             NtpToMicroseconds(mostRecentSenderReport_->GetNtpTimeStamp());
    const uint64_t own = mostRecentSenderReport_->GetRtpTimeStamp();
    uint64_t anchor = 0;
    RtpTimeStampAtTimeBaseRolloverMode mode = RtpTimeStampAtTimeBaseRolloverMode::kNone;
    if (toMaster >= 1) {
        const uint64_t ticks = MicrosecondsToTicks(toMaster, clockRate_);
        // Tested before the addition, since an unsigned sum would wrap silently. On overflow the
        // former anchor stays in use.
        if (own > std::numeric_limits<uint64_t>::max() - ticks) {
            TAVRIN_DEBUG_ASSERT(false, "RTP time at timebase has overflowed for SSRC ["
                                           << payloadIdentifier_ << "]. Full context [" << Unlocked() << "]");
            return;
        }
        anchor = own + ticks;
    } else {
        // -toMaster cannot overflow: an NTP time in microseconds stays far below the range.
        const uint64_t ticks = MicrosecondsToTicks(-toMaster, clockRate_);
        // May wrap below zero on purpose, and the mode records it. With own = 1000 and ticks =
        // 1800 the anchor is 2^64 - 800 with mode kUnderflow. A distance of zero also takes this
        // branch and leaves the anchor equal to own.
        anchor = own - ticks;
        mode = ticks > own ? RtpTimeStampAtTimeBaseRolloverMode::kUnderflow : RtpTimeStampAtTimeBaseRolloverMode::kNone;
    }
    // Stays empty for the first anchor, which is then stored without a comparison and logged as
    // "N/A".
    boost::optional<int64_t> change;
    if (rtpTimeStampAtTimeBase_) {
        const uint64_t previous = *rtpTimeStampAtTimeBase_;
        const RtpTimeStampAtTimeBaseRolloverMode previousMode = rolloverMode_;
        // The comparisons below handle a plain or an underflowed former anchor; another mode
        // throws before anything is overwritten.
        const bool known = previousMode == RtpTimeStampAtTimeBaseRolloverMode::kNone ||
                           previousMode == RtpTimeStampAtTimeBaseRolloverMode::kUnderflow;
        TAVRIN_CHECK(known, "Attempting to use invalid rollover mode combination for RTP1 ["
                                << previous << "] with mode [" << previousMode << "], and RTP2 [" << anchor
                                << "] with mode [" << mode << "]");
        // With equal modes both anchors lie on the same side of zero, so their unsigned order is
        // their order in time. The smaller is subtracted from the larger and the sign is added
        // afterwards.
        if (mode == previousMode) {
            change = anchor >= previous ? Signed(TicksToMicroseconds(anchor - previous, clockRate_))
                                        : -Signed(TicksToMicroseconds(previous - anchor, clockRate_));
        } else if (mode == RtpTimeStampAtTimeBaseRolloverMode::kUnderflow) {
            // The new anchor lies below zero and the former one above it, so the distance is the
            // sum of both distances to zero. An anchor of 2^64 - 800 and a previous value of 1000
            // at 90000 ticks per second give 8889 + 11111, a change of -20000 microseconds.
            change = -Saturated(static_cast<__int128>(TicksToMicroseconds(-anchor, clockRate_)) +
                                TicksToMicroseconds(previous, clockRate_));
        } else {
            // The opposite crossing: the former anchor was below zero and the new one is not, so
            // the same sum counts as a move forward.
            change = Saturated(static_cast<__int128>(TicksToMicroseconds(anchor, clockRate_)) +
                               TicksToMicroseconds(-previous, clockRate_));
        }
        // A temporary anchor came from an arrival time rather than from reports, so it is replaced
        // however small the change. The limit itself is exclusive: a change of exactly 20000
        // microseconds is taken over.
        if (!isTimeBaseTemporary_ && std::llabs(*change) < kAllowedAnchorChange) {
            return;
        }
    }
    // Anchor, mode and flag belong together; GetPlaybackTimeStamp would misread a wrapped anchor
    // without its mode.
    rtpTimeStampAtTimeBase_ = anchor;
    rolloverMode_ = mode;
    isTimeBaseTemporary_ = false;
    TAVRIN_LOG(logger_, Info) << "SSRC [" << payloadIdentifier_ << "] [" << mediaType_
                              << "]: Calculated RTP timestamp [" << anchor << "] @ Time Base [" << *timeBase_
                              << "], RTP adjusted by [" << OptionalMicroseconds{change}
                              << "], difference to master SR generation [" << toMaster
                              << "us], SR: " << *mostRecentSenderReport_;
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// Returns the time base plus the distance from the anchor to the payload, converted from ticks.
// With a time base of 5000000, an anchor of 90000 and a clock rate of 90000, RTP 99000 is 9000
// ticks later and plays at 5100000 microseconds. A successful call also adds a lag sample, so it
// is not a mere query.
SynchronizationContext::TimePoint SynchronizationContext::GetPlaybackTimeStamp(
    const uint64_t& rtpTimeStamp, const pipeline::MediaProtocol& protocol) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The resolver is asked again only when the protocol differs from that of the previous
    // payload.
    if (!clockRateProtocol_ || *clockRateProtocol_ != protocol) {
        const uint32_t previousRate = clockRate_;
        const uint32_t rate = protocol == pipeline::MediaProtocol::kTavrin ? clockRateResolver_->GetDefaultClockRate()
                                                                           : clockRateResolver_->Resolve(protocol);
        // Copied before the member is overwritten, because the log line below names both
        // protocols.
        const boost::optional<pipeline::MediaProtocol> previousProtocol = clockRateProtocol_;
        clockRate_ = rate;
        clockRateProtocol_ = protocol;
        if (rate != previousRate) {
            TAVRIN_LOG(logger_, Info) << Unlocked() << ": Changed clock rate from [" << previousRate << "] to [" << rate
                                      << "] due to change in protocol from [" << OptionalProtocol{previousProtocol}
                                      << "] to [" << protocol << "]";
        }
    }
    const int64_t now = timeProvider_->GetSteadyClockTimePoint().time_since_epoch().count();
    // Without an anchor, this payload is defined to play now, and later ones follow at their RTP
    // distance from it. The flag lets the first calculation from sender reports replace this
    // anchor unconditionally.
    if (!rtpTimeStampAtTimeBase_) {
        timeBase_ = std::make_shared<const SynchronizationTimeBase>(now);
        rtpTimeStampAtTimeBase_ = rtpTimeStamp;
        isTimeBaseTemporary_ = true;
        TAVRIN_LOG(logger_, Debug) << "SSRC [" << payloadIdentifier_ << "] [" << mediaType_
                                   << "]: Setting temporary timebase [" << *timeBase_
                                   << "] because we do not yet have an SR and master SR Time Base [" << *timeBase_
                                   << "], with RTP @ ts [" << rtpTimeStamp << "]";
    }
    if (!timeBase_) {
        TAVRIN_DEBUG_ASSERT(false, "Cannot call CalculatePlaybackTimeStamp for SSRC ["
                                       << payloadIdentifier_ << "] without first having set a time base. Full context ["
                                       << Unlocked() << "]");
        // No lag sample: the distance to the minimum time point does not fit the count.
        return TimePoint::min();
    }
    const int64_t timeBase = timeBase_->Get();
    const uint64_t anchor = *rtpTimeStampAtTimeBase_;
    // Wide enough for a 64-bit time base plus or minus a full 64-bit distance; the result is
    // narrowed after the switch.
    __int128 playback = timeBase;
    switch (rolloverMode_) {
        case RtpTimeStampAtTimeBaseRolloverMode::kNone:
            // Payloads may be older than the anchor, for example after reordering. Subtracting the
            // smaller from the larger keeps the unsigned difference from wrapping.
            playback += rtpTimeStamp >= anchor
                            ? static_cast<__int128>(TicksToMicroseconds(rtpTimeStamp - anchor, clockRate_))
                            : -static_cast<__int128>(TicksToMicroseconds(anchor - rtpTimeStamp, clockRate_));
            break;
        case RtpTimeStampAtTimeBaseRolloverMode::kUnderflow:
            // Here the wrap of the unsigned subtraction gives the true distance: RTP 1000 minus an
            // anchor of 2^64 - 800 is 1800 ticks, or 20 ms at 90000.
            playback += TicksToMicroseconds(rtpTimeStamp - anchor, clockRate_);
            break;
        case RtpTimeStampAtTimeBaseRolloverMode::kOverflow:
            // Mirror case, with the anchor past the upper end and the payload before it: the
            // wrapped difference is the distance back in time.
            playback -= TicksToMicroseconds(anchor - rtpTimeStamp, clockRate_);
            break;
    }
    const int64_t playbackTime = Saturated(playback);
    // Lag in whole milliseconds, positive when the playback time has already passed. With now at
    // 5130500 and playback at 5100000, the difference of 30500 microseconds becomes 30. Payloads
    // that are early give a negative lag.
    const double lag = static_cast<double>(Saturated((static_cast<__int128>(now) - playbackTime) / 1000));
    const TimePoint sampleTime{std::chrono::microseconds(now)};
    playbackTimeLagMedian_->Add(lag, sampleTime);
    // The returned minimum doubles as the key of the log throttle below.
    const double minimum = playbackTimeLagMinimum_->Add(lag, sampleTime);
    playbackTimeLagMaximum_->Add(lag, sampleTime);
    // Runs alongside the three statistics, so that the age and number of their samples can be
    // judged later.
    AddLagSampleTime(now);
    ++payloadsProcessed_;
    if (lagLogThrottle_.ShouldLog(minimum)) {
        TAVRIN_LOG(logger_, Info) << "SSRC [" << payloadIdentifier_ << "]:[" << mediaType_
                                  << "]: Current lag to now is [med: " << Statistic{playbackTimeLagMedian_->Get(), true}
                                  << ", min: " << Statistic{playbackTimeLagMinimum_->GetMinimum(), true}
                                  << ", max: " << Statistic{playbackTimeLagMaximum_->GetMaximum(), true}
                                  << "ms], #payloads processed since last log ["
                                  << payloadsProcessed_ - payloadsProcessedAtLastLagLog_.value_or(0)
                                  << "] -- value throttle with key value [" << Statistic{minimum, true} << "]";
        payloadsProcessedAtLastLagLog_ = payloadsProcessed_;
    }
    return TimePoint(std::chrono::microseconds(playbackTime));
}

// Writes into a ring that fills backwards: the front moves down by one and holds the newest time,
// and once the ring is full the oldest is overwritten. Adding kLagSampleTimes before the
// subtraction keeps the index from dropping below zero when the front is at 0.
void SynchronizationContext::AddLagSampleTime(int64_t time) {
    lagSampleTimesFront_ = (lagSampleTimesFront_ + kLagSampleTimes - 1) % kLagSampleTimes;
    lagSampleTimes_[lagSampleTimesFront_] = time;
    if (lagSampleTimesCount_ < kLagSampleTimes) {
        ++lagSampleTimesCount_;
    }
}

// Reports the smoothed minimum lag if the samples are numerous and recent enough. *lag is written
// for kAvailable alone; with another result the caller's value is untouched.
PlaybackTimeLagResult SynchronizationContext::TryGetPlaybackTimeLag(std::chrono::microseconds* lag) const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (lagSampleTimesCount_ == 0) {
        return PlaybackTimeLagResult::kUnavailable;
    }
    // The slot read as the oldest below holds a valid time only once the ring is full.
    if (lagSampleTimesCount_ < kLagSampleTimes) {
        return PlaybackTimeLagResult::kInsufficientSamples;
    }
    const int64_t now = timeProvider_->GetSteadyClockTimePoint().time_since_epoch().count();
    const int64_t newest = lagSampleTimes_[lagSampleTimesFront_];
    // In a full ring the slot just before the front, counted round the end, is the one that will
    // be overwritten next.
    const int64_t oldest = lagSampleTimes_[(lagSampleTimesFront_ + kLagSampleTimes - 1) % kLagSampleTimes];
    // A full ring spread over more than five seconds is too sparse to use. If even the newest
    // sample is that old, payloads have stopped and the lag counts as unavailable; otherwise more
    // samples are awaited.
    if (now - oldest > kLagWindow) {
        return now - newest > kLagWindow ? PlaybackTimeLagResult::kUnavailable
                                         : PlaybackTimeLagResult::kInsufficientSamples;
    }
    // Kept in milliseconds, then rounded to a whole number and scaled: 30.4 becomes 30000
    // microseconds.
    const boost::optional<double> minimum = playbackTimeLagMinimum_->GetMinimum();
    if (!minimum) {
        return PlaybackTimeLagResult::kUnavailable;
    }
    *lag = std::chrono::microseconds(std::llround(*minimum) * 1000);
    return PlaybackTimeLagResult::kAvailable;
}

bool SynchronizationContext::HasSenderReport() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<bool>(mostRecentSenderReport_);
}

// Forgets the lag history but keeps the anchor and the time base. The service calls it after
// moving the time base, because the old samples were measured against the former position.
void SynchronizationContext::ResetPlaybackTimeLag() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Clearing the count is enough to invalidate the stored times, since they are not read until
    // the ring has filled again.
    lagSampleTimesCount_ = 0;
    lagSampleTimesFront_ = 0;
    playbackTimeLagMedian_->Reset();
    playbackTimeLagMaximum_->Reset();
    playbackTimeLagMinimum_->Reset();
}

// Derives a report for the given RTP timestamp by shifting the latest one. If that report has RTP
// 90000 and the clock rate is 90000, asking for 99000 gives an NTP time 100 ms later. Without a
// report the result is null, which callers have to expect.
std::shared_ptr<const ISenderReportInfo> SynchronizationContext::CalculateSenderReportInfoAtRtpTimeStamp(
    const uint64_t& rtpTimeStamp) const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!mostRecentSenderReport_) {
        TAVRIN_DEBUG_ASSERT(false, "Trying to calculate adjusted SR from RTP ts for synch context with SSRC ["
                                       << payloadIdentifier_ << "] without a sender report. Full context ["
                                       << Unlocked() << "]");
        return nullptr;
    }
    const uint64_t own = mostRecentSenderReport_->GetRtpTimeStamp();
    // Positive when the requested timestamp lies after the report. It is kept in the result so
    // that the origin of the derived NTP time can be traced.
    const int64_t offset = rtpTimeStamp >= own ? Signed(TicksToMicroseconds(rtpTimeStamp - own, clockRate_))
                                               : -Signed(TicksToMicroseconds(own - rtpTimeStamp, clockRate_));
    const uint64_t ntp = MicrosecondsToNtp(
        Saturated(static_cast<__int128>(NtpToMicroseconds(mostRecentSenderReport_->GetNtpTimeStamp())) + offset));
    return std::make_shared<const AdjustedSenderReportInfo>(mostRecentSenderReport_, rtpTimeStamp, ntp, offset);
}

void SynchronizationContext::Print(std::ostream* stream) const {
    std::lock_guard<std::mutex> lock(mutex_);
    PrintUnlocked(stream);
}

// Takes no lock, as it is also used while mutex_ is held.
void SynchronizationContext::PrintLagStatistics(std::ostream* stream, bool fixed) const {
    *stream << "med: " << Statistic{playbackTimeLagMedian_->Get(), fixed}
            << ", min: " << Statistic{playbackTimeLagMinimum_->GetMinimum(), fixed}
            << ", max: " << Statistic{playbackTimeLagMaximum_->GetMaximum(), fixed};
}

// Body of Print without the lock, for code that already owns mutex_.
void SynchronizationContext::PrintUnlocked(std::ostream* stream) const {
    *stream << "SynchronizationContext[IsTimeBaseTemporary=" << (isTimeBaseTemporary_ ? 1 : 0)
            << ", SSRC=" << payloadIdentifier_ << ", MediaType=" << mediaType_ << ", PlaybackTimeLag=(";
    PrintLagStatistics(stream, false);
    *stream << "ms), NumberOfSampleCollectedInMovingWindow=" << lagSampleTimesCount_
            << ", ClockRateResolver=" << *clockRateResolver_ << ", MostRecentSenderReport=";
    if (mostRecentSenderReport_) {
        *stream << *mostRecentSenderReport_;
    } else {
        *stream << "NULL";
    }
    *stream << "]";
}

}  // namespace media
}  // namespace tavrin
