#pragma once

#include "Media/ClockRateResolver.h"
#include "Media/ISenderReportInfo.h"
#include "Media/MasterSenderReportUpdate.h"
#include "Media/PlaybackTimeLagResult.h"
#include "Media/RtpTimeStampAtTimeBaseRolloverMode.h"
#include "Media/SynchronizationTimeBase.h"

#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/AbsoluteRangePredicate.h"
#include "Common/Logging/Logger.h"
#include "Common/Logging/RateThrottleLoggingTracker.h"
#include "Common/Logging/ValueThrottleLoggingTracker.h"
#include "Common/Math/IIntervalExponentialMovingMaximum.h"
#include "Common/Math/IIntervalExponentialMovingMinimum.h"
#include "Common/Math/IMedian.h"
#include "Common/System/IPrintable.h"
#include "Pipeline/MediaProtocol.h"
#include "Pipeline/PayloadIdentifier.h"
#include "Protocol/Sdp/SdpMediaValueType.h"

#include <boost/optional.hpp>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <ostream>

namespace tavrin {
namespace math {
class MedianFactory;
class RollingExtremumFactory;
}  // namespace math
namespace media {

// The synchronisation state of one received RTP stream: its RTP time stamp at the shared time base
// (where its own sender reports extrapolate to at the NTP instant of the master's report) maps each
// RTP time stamp to a steady-clock playback time. Until both reports are there it plays against a
// temporary time base of its own, set at its first payload. Measures how late the playback times
// come out. Every operation holds the context's own mutex; reports may arrive on other threads than
// the payloads.
class SynchronizationContext final : public system::IPrintable {
public:
    using TimePoint = environment::ITimeProvider::SteadyClockTimePoint;

    static constexpr double kAllowedLagChange = 20.0;

    // A sender report extrapolated to another RTP time stamp of its stream.
    class AdjustedSenderReportInfo final : public ISenderReportInfo {
    public:
        AdjustedSenderReportInfo(const std::shared_ptr<const ISenderReportInfo>& sourceSenderReport,
                                 uint64_t rtpTimeStamp, uint64_t ntpTimeStamp, int64_t offsetToOriginalSR)
            : sourceSenderReport_(sourceSenderReport),
              rtpTimeStamp_(rtpTimeStamp),
              ntpTimeStamp_(ntpTimeStamp),
              offsetToOriginalSR_(offsetToOriginalSR) {}

        uint64_t GetRtpTimeStamp() const override { return rtpTimeStamp_; }
        uint64_t GetNtpTimeStamp() const override { return ntpTimeStamp_; }
        pipeline::PayloadIdentifier GetSsrc() const override { return sourceSenderReport_->GetSsrc(); }
        // Microseconds after (negative: before) the source report.
        int64_t GetOffsetToOriginalSenderReport() const { return offsetToOriginalSR_; }
        void Print(std::ostream* stream) const override;

    private:
        const std::shared_ptr<const ISenderReportInfo> sourceSenderReport_;
        const uint64_t rtpTimeStamp_;
        const uint64_t ntpTimeStamp_;
        const int64_t offsetToOriginalSR_;
    };

    SynchronizationContext(const pipeline::PayloadIdentifier& payloadIdentifier,
                           const std::shared_ptr<ClockRateResolver>& clockRateResolver,
                           const protocol::sdp::SdpMediaValueType& mediaType,
                           const std::shared_ptr<const math::MedianFactory>& medianFactory,
                           const std::shared_ptr<const math::RollingExtremumFactory>& rollingExtremumFactory,
                           const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
                           const std::shared_ptr<logging::Logger>& logger);

    void OnNewSenderReport(const std::shared_ptr<const ISenderReportInfo>& report);
    void OnMasterSenderReportUpdate(const MasterSenderReportUpdate& update);
    TimePoint GetPlaybackTimeStamp(const uint64_t& rtpTimeStamp, const pipeline::MediaProtocol& protocol);
    // Writes the smoothed minimum lag only with kAvailable.
    PlaybackTimeLagResult TryGetPlaybackTimeLag(std::chrono::microseconds* lag) const;
    bool HasSenderReport() const;
    // Forgets the lag samples, so that the next decision rests on lags measured after a move.
    void ResetPlaybackTimeLag();
    // Empty without a sender report of this stream.
    std::shared_ptr<const ISenderReportInfo> CalculateSenderReportInfoAtRtpTimeStamp(
        const uint64_t& rtpTimeStamp) const;

    const pipeline::PayloadIdentifier& GetPayloadIdentifier() const { return payloadIdentifier_; }
    protocol::sdp::SdpMediaValueType GetMediaType() const { return mediaType_; }
    const std::shared_ptr<ClockRateResolver>& GetClockRateResolver() const { return clockRateResolver_; }

    // Takes the context's mutex.
    void Print(std::ostream* stream) const override;

private:
    // The lag line's range: a smoothed minimum within +/- kAllowedLagChange of the last logged one.
    class LagRange {
    public:
        bool HasRangeAround(double centre) const { return centre_ && *centre_ == centre; }
        void RecomputeRangeAround(double centre) { centre_ = centre; }
        bool IsBelowRange(double value) { return !predicate_.IsWithinRange(*centre_, value); }
        bool IsAboveRange(double /*value*/) const { return false; }

    private:
        logging::AbsoluteRangePredicate<double> predicate_{kAllowedLagChange};
        boost::optional<double> centre_;
    };

    static constexpr size_t kLagSampleTimes = 10;

    // The printout inside the context's own locked operations.
    struct UnlockedText {
        const SynchronizationContext* context;
    };
    friend std::ostream& operator<<(std::ostream& stream, const UnlockedText& text) {
        text.context->PrintUnlocked(&stream);
        return stream;
    }
    UnlockedText Unlocked() const { return UnlockedText{this}; }

    // With the mutex held.
    void PrintUnlocked(std::ostream* stream) const;
    void UpdateTimeBaseAndCalculateRtpAtTimeBase(const std::shared_ptr<const SynchronizationTimeBase>& timeBase);
    void CalculateAndSetRtpAtTimeBase();
    void PrintLagStatistics(std::ostream* stream, bool fixed) const;
    void AddLagSampleTime(int64_t time);

    const pipeline::PayloadIdentifier payloadIdentifier_;
    const std::shared_ptr<ClockRateResolver> clockRateResolver_;
    const protocol::sdp::SdpMediaValueType mediaType_;
    const std::shared_ptr<math::IMedian<double>> playbackTimeLagMedian_;
    const std::shared_ptr<math::IIntervalExponentialMovingMaximum<double>> playbackTimeLagMaximum_;
    const std::shared_ptr<math::IIntervalExponentialMovingMinimum<double>> playbackTimeLagMinimum_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<logging::Logger> logger_;
    std::shared_ptr<const SynchronizationTimeBase> timeBase_;
    boost::optional<uint64_t> rtpTimeStampAtTimeBase_;
    RtpTimeStampAtTimeBaseRolloverMode rolloverMode_ = RtpTimeStampAtTimeBaseRolloverMode::kNone;
    bool isTimeBaseTemporary_ = false;
    std::shared_ptr<const ISenderReportInfo> mostRecentSenderReport_;
    boost::optional<MasterSenderReportUpdate> masterSenderReportUpdate_;
    logging::ValueThrottleLoggingTracker<double, LagRange> lagLogThrottle_;
    logging::RateThrottleLoggingTracker senderReportLogThrottle_;
    uint32_t clockRate_;
    boost::optional<pipeline::MediaProtocol> clockRateProtocol_;
    uint64_t payloadsProcessed_ = 0;
    boost::optional<uint64_t> payloadsProcessedAtLastLagLog_;
    // The times of the last lag samples, newest at lagSampleTimesFront_.
    std::array<int64_t, kLagSampleTimes> lagSampleTimes_{};
    size_t lagSampleTimesFront_ = 0;
    size_t lagSampleTimesCount_ = 0;
    mutable std::mutex mutex_;
};

}  // namespace media
}  // namespace tavrin
