/*
 * Measures each passing payload, then hands it on to the sink. Measure gathers payloads under the
 * current time stamp; a different stamp makes CloseFrame judge the gathered frame before a new one
 * starts, so the last frame of a stream is not reported. The running state has no lock, so calls
 * to ApplyFilter must not overlap.
 */
#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Network/TrafficDirection.h"
#include "Pipeline/PayloadFlowAccessor.h"
#include "Pipeline/PayloadFlows.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

namespace tavrin {
namespace pipeline {

// Counts the payloads of each frame (a run of payloads with one RTP time stamp) and logs, at most once
// per 2 seconds, the frames at least as large as the running mean: their payload count and how long
// they took to arrive. Control payloads neither close nor extend a frame.
template <typename T>
class FullFrameThroughputLoggingPayloadFilter : public IPayloadFilter2<T> {
public:
    static constexpr std::chrono::seconds kLogInterval{2};
    static constexpr uint64_t kMinimumFullFrameSize = 3;

    // frameStart_ is initialised from the timeProvider_ member, so that member must stay declared
    // before it; the parameter has been moved from by then.
    FullFrameThroughputLoggingPayloadFilter(network::TrafficDirection direction, std::string description,
                                            std::shared_ptr<const environment::ITimeProvider> timeProvider,
                                            const std::shared_ptr<logging::Logger>& logger)
        : direction_(direction),
          description_(std::move(description)),
          timeProvider_(std::move(timeProvider)),
          logger_(logger->Clone()),
          frameStart_(timeProvider_->GetSteadyClockTimePoint()) {}

    void ApplyFilter(T payload, const MediaSinkHandler2<T>& sink) override {
        // Measuring comes first because forwarding may let the sink move the payload out, as with
        // PayloadContainer&&.
        Measure(*PayloadFlowAccessor::GetPayload(payload));
        sink(std::forward<T>(payload));
    }

    void Print(std::ostream* stream) const override {
        *stream << "FullFrameThroughputLoggingPayloadFilter[TrafficDirection=" << direction_
                << ", Description=" << description_ << "]";
    }

private:
    void Measure(const Payload& payload) {
        if (payload.GetMediaType() == MediaType::kControl) {
            return;
        }
        const auto now = timeProvider_->GetSteadyClockTimePoint();
        if (!started_) {
            count_ = 0;
            frameStart_ = now;
        } else if (payload.GetRtpTimeStamp() != rtpTimeStamp_) {
            // The old frame is judged before the two resets below, as CloseFrame reads both count_
            // and frameStart_.
            CloseFrame(payload, now);
            count_ = 0;
            frameStart_ = now;
        }
        ++count_;
        rtpTimeStamp_ = payload.GetRtpTimeStamp();
        started_ = true;
    }

    void CloseFrame(const Payload& payload, const environment::ITimeProvider::SteadyClockTimePoint& now) {
        ++samples_;
        // The frame enters the mean before it is compared with it. Frames of 4, 10 and 6 payloads
        // give means of 4, 7 and 6.67: the first two qualify, while 6 falls below the rounded 7.
        mean_ += (static_cast<double>(count_) - mean_) / static_cast<double>(samples_);
        const double rounded = samples_ == 0 ? 0.0 : std::round(mean_);
        // Converting a double outside the uint64_t range is undefined, so NaN and non-positive
        // values become 0 and values from 2^64 up become the maximum.
        const uint64_t threshold = !(rounded > 0)                      ? 0
                                   : rounded >= 18446744073709551615.0 ? std::numeric_limits<uint64_t>::max()
                                                                       : static_cast<uint64_t>(rounded);
        if (count_ < kMinimumFullFrameSize || count_ < threshold) {
            return;
        }
        const int64_t milliseconds = (now - frameStart_).count() / 1000;
        TAVRIN_LOG_THROTTLED(logger_, Debug, kLogInterval)
            << direction_ << " [" << count_ << "] payloads in [" << milliseconds << "ms] for [" << description_
            << "] SSRC [" << payload.GetPayloadIdentifier() << "]";
    }

    const network::TrafficDirection direction_;
    const std::string description_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<logging::Logger> logger_;
    double mean_ = 0.0;
    uint64_t samples_ = 0;
    uint64_t count_ = 0;
    environment::ITimeProvider::SteadyClockTimePoint frameStart_;
    // Tells a first payload from a changed stamp; without it, a first stamp other than 0 would add
    // an empty frame to the mean.
    bool started_ = false;
    uint64_t rtpTimeStamp_ = 0;
};

}  // namespace pipeline
}  // namespace tavrin
