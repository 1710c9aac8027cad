/*
 * Compares each media payload with the record its stream's previous payload left in a table, and
 * logs or asserts where the two do not fit. ApplyFilter copies that record, runs the checks, hands
 * audio to CheckAudio, stores a fresh record with this payload's times and the values expected of
 * the next, and then calls the sink. A stream's entry stays empty until its first payload, which
 * therefore has nothing to be checked against. Reports print the whole filter, with the table as
 * it stood before the current payload was recorded.
 */
#include "PayloadGapAndTimeDifferenceLoggingFilter.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/LoggingVerbosityHelper.h"
#include "Common/System/Checks.h"
#include "Pipeline/Audio/Audio.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"

#include <cstdlib>
#include <sstream>

namespace tavrin {
namespace media {

namespace {

constexpr std::chrono::seconds kThrottleInterval{2};
constexpr uint32_t kDefaultClockRate = 48000;

struct TimePointText {
    int64_t microseconds;
};
std::ostream& operator<<(std::ostream& stream, const TimePointText& text) {
    return stream << "@" << text.microseconds << "us";
}

struct Milliseconds {
    int64_t microseconds;
};
// Integer division cuts towards zero: 1999 prints as 1ms and -1999 as -1ms.
std::ostream& operator<<(std::ostream& stream, const Milliseconds& text) {
    return stream << text.microseconds / 1000 << "ms";
}

// The payload in its full form.
struct Verbose {
    const pipeline::Payload& payload;
};
// The verbosity is kept in the stream and would outlast this insertion, so the earlier value is
// put back for the text that follows the payload.
std::ostream& operator<<(std::ostream& stream, const Verbose& text) {
    const long previous = stream.iword(logging::LoggingVerbosityHelper::kVerbosityOptionIndex);
    stream.iword(logging::LoggingVerbosityHelper::kVerbosityOptionIndex) = 1;
    stream << text.payload;
    stream.iword(logging::LoggingVerbosityHelper::kVerbosityOptionIndex) = previous;
    return stream;
}

// Unsigned subtraction would wrap if the larger were taken from the smaller; 5 and 8 give 3 in
// either order.
uint64_t Distance(uint64_t a, uint64_t b) {
    return a >= b ? a - b : b - a;
}

// Asks the payload information for its type, which is read separately from the payload's own media
// type; GetAudioInfo is called only where this holds.
bool HasAudioInfo(const pipeline::Payload& payload) {
    return payload.GetPayloadInfo().GetMediaType() == pipeline::MediaType::kAudio;
}

}  // namespace

std::ostream& operator<<(std::ostream& stream, const PayloadGapAndTimeDifferenceLoggingFilter::SsrcMapEntry& entry) {
    return stream << "MapEntry[ssrc=" << entry.ssrc
                  << ", previousMediaTimeStamp=" << TimePointText{entry.previousMediaTimeStamp}
                  << ", previousProcessedTimeStamp=" << TimePointText{entry.previousProcessedTimeStamp}
                  << ", previousLocalTimeStamp=" << TimePointText{entry.previousLocalTimeStamp}
                  << ", expectedRtpTimeStamp=" << entry.expectedRtpTimeStamp
                  << ", expectedMediaTimeStamp=" << TimePointText{entry.expectedMediaTimeStamp} << "]";
}

// Thresholds become plain microsecond counts that compare directly with the time stamps. Each
// expected stream gets an empty entry, which later tells an announced stream that has sent nothing
// from one that was not announced.
PayloadGapAndTimeDifferenceLoggingFilter::PayloadGapAndTimeDifferenceLoggingFilter(
    const std::shared_ptr<environment::ITimeProvider>& timeProvider, const std::shared_ptr<logging::Logger>& logger,
    const std::unordered_set<pipeline::PayloadIdentifier>& expectedStreams,
    const std::chrono::microseconds& intraSsrcDelayThreshold, const std::chrono::microseconds& latencyThreshold,
    const std::chrono::microseconds& mediaTimeStampVsSteadyClockThreshold,
    const std::chrono::microseconds& audioDurationGapThreshold, const ClockRateResolvers& clockRateResolvers,
    const logging::LogLevel& level, const std::string& tag)
    : timeProvider_(timeProvider),
      logger_(logger),
      intraSsrcDelayThreshold_(intraSsrcDelayThreshold.count()),
      latencyThreshold_(latencyThreshold.count()),
      mediaTimeStampVsSteadyClockThreshold_(mediaTimeStampVsSteadyClockThreshold.count()),
      audioDurationGapThreshold_(audioDurationGapThreshold.count()),
      clockRateResolvers_(clockRateResolvers),
      level_(level),
      tag_(tag) {
    for (const pipeline::PayloadIdentifier& id : expectedStreams) {
        if (!TryInitializeMapEntry(id)) {
            TAVRIN_DEBUG_ASSERT(false, *this << " failed to initialize SsrcMap for SSRC [" << id << "]");
        }
    }
    TAVRIN_LOG(logger_, Debug) << "Done constructing [" << *this << "]";
}

// Reserves the identifier with an empty entry; a refused insertion is taken to mean that it is
// already present, and the caller gets false.
bool PayloadGapAndTimeDifferenceLoggingFilter::TryInitializeMapEntry(const pipeline::PayloadIdentifier& id) {
    if (!map_.Insert(id, Entry())) {
        TAVRIN_DEBUG_ASSERT(false, "Initialization of SsrcMapEntry failed, probably because the SSRC ["
                                       << id << "] is already in the map. Full filter is " << *this);
        return false;
    }
    return true;
}

// Copies the entries out so that Print formats a snapshot. The identifiers are dropped: a filled
// entry carries its own, an empty one prints without any.
std::vector<PayloadGapAndTimeDifferenceLoggingFilter::Entry>
PayloadGapAndTimeDifferenceLoggingFilter::ConvertSsrcMapToVector() const {
    std::vector<Entry> values;
    for (const auto& element : map_.GetElementsVector()) {
        values.push_back(element.second);
    }
    return values;
}

// A level_ below Debug silences the reports that ask here, while the table is still updated and
// the first-payload message keeps its fixed level. Otherwise the smaller of level_ and cap is
// returned.
boost::optional<logging::LogLevel> PayloadGapAndTimeDifferenceLoggingFilter::ReportLevel(logging::LogLevel cap) const {
    if (level_ < logging::LogLevel::Debug) {
        return boost::none;
    }
    return level_ > cap ? cap : level_;
}

// GCC 12 takes the storage of an empty boost::optional (the entry a map lookup may leave empty) for
// uninitialized when it is copied or destroyed: boost reads the shared pointer inside only when it is set.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
void PayloadGapAndTimeDifferenceLoggingFilter::ApplyFilter(pipeline::SharedPayloadFlow payload,
                                                           const pipeline::SharedPayloadSinkHandler& sink) {
    // Control payloads leave no entry, so they do not hide a pause in the media.
    if (payload->GetMediaType() == pipeline::MediaType::kControl) {
        sink(payload);
        return;
    }
    const pipeline::PayloadIdentifier id = payload->GetPayloadIdentifier();
    // Three outcomes follow: no entry, an empty entry (announced, nothing received yet), or a
    // pointer to the last payload's record. The copied pointer keeps that record alive even if the
    // table's entry is replaced meanwhile.
    Entry previous;
    const bool known = map_.TryValueFor(id, &previous);
    const int64_t mediaTimeStamp = payload->GetTimeStamp().count();
    const int64_t localTimeStamp = payload->GetLocalTimeStamp().count();
    // Read once, so that pause, latency and skew are measured from the same instant, which is also
    // stored as this payload's processing time.
    const int64_t now = timeProvider_->GetSteadyClockTimePoint().time_since_epoch().count();
    const bool audio = payload->GetMediaType() == pipeline::MediaType::kAudio;
    if (audio && !HasAudioInfo(*payload)) {
        // Its audio checks and expectations need audio information; it passes on all the same.
        TAVRIN_DEBUG_ASSERT(false, *this << " received an audio payload without audio information; its audio "
                                            "checks are skipped. Full payload: "
                                         << *payload);
    }
    // Guards each later use of the audio information. Without it the general checks still run, and
    // both expected values in the new record stay 0.
    const bool audioWithInfo = audio && HasAudioInfo(*payload);
    if (!known) {
        if (const auto level = ReportLevel(logging::LogLevel::Warn)) {
            TAVRIN_LOG_AT(logger_, *level) << *this << " received payload from SSRC [" << id
                                           << "] that was not known at time of pipeline construction; adding SSRC to "
                                              "map. Full payload was "
                                           << *payload;
        }
        if (!TryInitializeMapEntry(id)) {
            TAVRIN_DEBUG_ASSERT(
                false, *this << " failed to initialize map entry for SSRC [" << id << "]. Full payload: " << *payload);
        }
    } else if (previous) {
        if (!*previous) {
            TAVRIN_DEBUG_ASSERT(false, "ssrcMapEntry contains nullptr. Full filter: " << *this);
        } else {
            const SsrcMapEntry& entry = **previous;
            // The pause lies between two passes through this filter, not between media time
            // stamps. With a threshold of 200000, a previous pass at 1000000 and now at 1250000
            // give 250000, reported as 250ms; exactly 200000 would not be reported.
            const int64_t elapsed = now - entry.previousProcessedTimeStamp;
            if (elapsed > intraSsrcDelayThreshold_) {
                logging::ThrottleDecision decision;
                decision.interval = kThrottleInterval;
                // The throttle is asked before the level is known, so it is consulted even when
                // ReportLevel then yields nothing.
                decision.pass = logger_->TryPassThrottle(decision.interval, &decision.dropped);
                if (const auto level = ReportLevel(logging::LogLevel::Warn)) {
                    // The text is built only while line tests true, so a suppressed report skips
                    // formatting the filter and the payload.
                    for (logging::LogStatement line(*logger_, *level, decision); line; line.Push()) {
                        line.Stream() << *this << " detected a gap of [" << Milliseconds{elapsed}
                                      << "] since the last time a payload with this SSRC [" << id
                                      << "] was received; currentTime is [" << TimePointText{now}
                                      << "], previousPayloadProcessedTimeStamp ["
                                      << TimePointText{entry.previousProcessedTimeStamp} << "], full payload is ["
                                      << *payload << "]";
                    }
                }
            }
            // Equal time stamps pass. The record is replaced even after a step back, so of 100,
            // 40, 60 just the 40 is reported: 60 is compared with 40.
            const int64_t difference = mediaTimeStamp - entry.previousMediaTimeStamp;
            if (difference < 0) {
                TAVRIN_DEBUG_ASSERT(
                    false, "Timestamps for a given SSRC should never go backwards. This MediaTimeStamp is ["
                               << TimePointText{mediaTimeStamp} << "], previous MediaTimeStamp was ["
                               << TimePointText{entry.previousMediaTimeStamp} << "], difference is [" << difference
                               << "us], payload that triggered this is [" << Verbose{*payload} << "]. Full filter: ["
                               << *this << "]");
                // A function static, so all streams and all filters of this class share this one
                // throttle, whereas the other reports ask the logger.
                static logging::SiteThrottle decreasing(kThrottleInterval);
                const logging::ThrottleDecision decision = decreasing.Pass();
                if (const auto level = ReportLevel(logging::LogLevel::Warn)) {
                    for (logging::LogStatement line(*logger_, *level, decision); line; line.Push()) {
                        line.Stream() << *this << " detected decreasing media timestamps. This media timestamp: ["
                                      << TimePointText{mediaTimeStamp} << "], prior media timestamp: ["
                                      << TimePointText{entry.previousMediaTimeStamp} << "], difference: [" << difference
                                      << "us]. Full payload: [" << *payload << "]";
                    }
                }
            }
            // Latency and the skew below need nothing from the previous record, but in this branch
            // they leave a stream's first payload unmeasured. A local time stamp later than now
            // gives a negative latency and no report.
            const int64_t latency = now - localTimeStamp;
            if (latency > latencyThreshold_) {
                logging::ThrottleDecision decision;
                decision.interval = kThrottleInterval;
                decision.pass = logger_->TryPassThrottle(decision.interval, &decision.dropped);
                if (const auto level = ReportLevel(logging::LogLevel::Warn)) {
                    for (logging::LogStatement line(*logger_, *level, decision); line; line.Push()) {
                        line.Stream() << *this << " detected high processing latency of [" << Milliseconds{latency}
                                      << "]. See current time [" << TimePointText{now} << "] vs localTimeStamp ["
                                      << TimePointText{localTimeStamp} << "], full payload is [" << *payload << "]";
                    }
                }
            }
            // Checked in both directions: at now 10000000, a media time stamp of 10400000 gives
            // -400000, which exceeds a threshold of 300000 and prints as -400ms; the minus sign
            // means the media time is ahead.
            const int64_t skew = now - mediaTimeStamp;
            if (std::llabs(skew) > mediaTimeStampVsSteadyClockThreshold_) {
                logging::ThrottleDecision decision;
                decision.interval = kThrottleInterval;
                decision.pass = logger_->TryPassThrottle(decision.interval, &decision.dropped);
                if (const auto level = ReportLevel(logging::LogLevel::Info)) {
                    for (logging::LogStatement line(*logger_, *level, decision); line; line.Push()) {
                        line.Stream() << *this << " large difference between mediaTimeStamp and steady clock of ["
                                      << Milliseconds{skew} << "]. See mediaTimeStamp ["
                                      << TimePointText{mediaTimeStamp} << "] vs current time [" << TimePointText{now}
                                      << "], full payload is [" << *payload << "]";
                    }
                }
            }
            if (audioWithInfo) {
                CheckAudio(*payload, entry, mediaTimeStamp);
            }
        }
    }

    // A new record is built instead of changing the old one, which other holders of the pointer
    // may still be reading. The two zeros are the audio expectations, filled in below.
    auto next = std::make_shared<SsrcMapEntry>(SsrcMapEntry{id, mediaTimeStamp, now, localTimeStamp, 0, 0});
    if (audioWithInfo) {
        const auto& info = payload->GetPayloadInfo().GetAudioInfo();
        uint32_t clockRate = kDefaultClockRate;
        const auto resolver = clockRateResolvers_.find(id);
        if (resolver == clockRateResolvers_.end()) {
            TAVRIN_DEBUG_ASSERT(false, "AudioClockRateResolver for SSRC ["
                                           << id
                                           << "] is not provided, which implies that audio payloads are not expected. "
                                              "However, the following payload is found: ["
                                           << Verbose{*payload} << "]. Using default clock rate [" << kDefaultClockRate
                                           << "]");
        } else {
            // Resolved anew for each payload, because the protocol passed in is that of the
            // payload.
            clockRate = resolver->second->Resolve(payload->GetMediaProtocol());
        }
        // Converts samples to RTP clock ticks: 320 samples at 16000 Hz with a clock rate of 48000
        // add 320 * 48000 / 16000 = 960. Multiplying before dividing keeps precision, and the
        // 64-bit operand keeps the product from wrapping at 32 bits. A sample rate of 0 adds
        // nothing instead of dividing by zero.
        next->expectedRtpTimeStamp = payload->GetRtpTimeStamp() +
                                     (info.sampleRate == 0 ? 0 : info.samples * uint64_t{clockRate} / info.sampleRate);
        // Built from the duration, not the samples: 5000000 plus 20000 gives 5020000.
        next->expectedMediaTimeStamp = mediaTimeStamp + payload->GetDuration().count();
    }
    // Looked up again because a stream unknown at the start has only now got its entry; an empty
    // or absent one marks the first payload.
    Entry current;
    if (!map_.TryValueFor(id, &current) || !current) {
        TAVRIN_LOG(logger_, Info) << *this << " received first payload for this SSRC [" << id
                                  << "]. Updating SsrcMapEntry from [N/A] to [" << *next << "]. Full payload is "
                                  << *payload << ".";
    }
    // The move empties next, so the message above has to print it first. The record is stored
    // before the sink runs, even if the earlier insertion failed.
    map_.AddOrUpdateMapping(id, Entry(std::shared_ptr<const SsrcMapEntry>(std::move(next))));
    sink(payload);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// Compares an audio payload with the expectations its predecessor left, first by RTP time stamp,
// then by media time. The caller must have made sure that audio information is present, as it is
// not tested here.
void PayloadGapAndTimeDifferenceLoggingFilter::CheckAudio(const pipeline::Payload& payload,
                                                          const SsrcMapEntry& previous, int64_t mediaTimeStamp) {
    const auto& info = payload.GetPayloadInfo().GetAudioInfo();
    const uint64_t rtp = payload.GetRtpTimeStamp();
    const uint64_t expected = previous.expectedRtpTimeStamp;
    const uint64_t distance = Distance(rtp, expected);
    // One threshold serves both comparisons: here it becomes a number of samples at this payload's
    // rate, further down it is used as microseconds.
    const uint64_t tolerance = pipeline::audio::Audio::GetNumberOfSamplesPositive(
        std::chrono::microseconds(audioDurationGapThreshold_), pipeline::audio::Audio::Hertz(info.sampleRate));
    if (distance > tolerance) {
        TAVRIN_DEBUG_ASSERT(
            false, "RtpTimeStamp is different from expected by ["
                       << distance << "]. For audio payloads, the RtpTimeStamp [" << rtp << "] must be within ["
                       << tolerance << "] of the prior payload's RtpTimeStamp plus number of samples [" << expected
                       << "]. Full payload is [" << Verbose{payload} << "]. Full filter is [" << *this << "]");
    }
    // Independent of the tolerance: an RTP time stamp 10 below the expected value asserts here
    // even if 10 is tolerated, while 10 above does not.
    if (rtp < expected) {
        TAVRIN_DEBUG_ASSERT(false, "For audio payloads, RtpTimeStamp ["
                                       << rtp
                                       << "] cannot be less than the prior payload's RtpTimeStamp plus number "
                                          "of samples ["
                                       << expected << "]. Current difference is [-" << distance
                                       << "]. Full payload is [" << Verbose{payload} << "]. Full filter is [" << *this
                                       << "]");
    }
    // Positive means missing media, negative an overlap. With 5020000 expected, 5100000 gives
    // 80000, which is reported for a threshold of 60000.
    const int64_t gap = mediaTimeStamp - previous.expectedMediaTimeStamp;
    if (std::llabs(gap) > audioDurationGapThreshold_) {
        logging::ThrottleDecision decision;
        decision.interval = kThrottleInterval;
        decision.pass = logger_->TryPassThrottle(decision.interval, &decision.dropped);
        if (const auto level = ReportLevel(logging::LogLevel::Warn)) {
            for (logging::LogStatement line(*logger_, *level, decision); line; line.Push()) {
                line.Stream() << *this << " detected a gap of [" << gap << "us] in the audio media for this SSRC ["
                              << previous.ssrc << "]; this MediaTimeStamp is [" << TimePointText{mediaTimeStamp}
                              << "], whereas last MediaTimeStamp and duration implied an expected MediaTimeStamp of ["
                              << TimePointText{previous.expectedMediaTimeStamp} << "], full payload is " << payload;
            }
        }
    }
}

// The audio threshold prints in microseconds, the other three in whole milliseconds, where 500 us
// would show as 0ms.
void PayloadGapAndTimeDifferenceLoggingFilter::Print(std::ostream* stream) const {
    *stream << "PayloadGapAndTimeDifferenceLoggingFilter[tag=" << tag_
            << ", intraSsrcDelayThreshold=" << Milliseconds{intraSsrcDelayThreshold_}
            << ", latencyThreshold=" << Milliseconds{latencyThreshold_}
            << ", mediaTimeStampVsSteadyClockThreshold=" << Milliseconds{mediaTimeStampVsSteadyClockThreshold_}
            << ", audioDurationGapThreshold=" << audioDurationGapThreshold_ << "us, map=";
    const char* separator = "";
    for (const Entry& value : ConvertSsrcMapToVector()) {
        *stream << separator;
        // N/A marks a stream with no payload yet, NULL an entry that is set but holds a null
        // pointer.
        if (!value) {
            *stream << "N/A";
        } else if (!*value) {
            *stream << "NULL";
        } else {
            *stream << **value;
        }
        separator = ", ";
    }
    *stream << "]";
}

}  // namespace media
}  // namespace tavrin
