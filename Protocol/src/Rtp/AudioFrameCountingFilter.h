/*
 * Observes audio payloads on their way through without altering them. ApplyFilter counts an RTP
 * payload first and then hands it on; the first one also creates the time series, named after its
 * SSRC, which all later ones share. The running total lives in the filter and the series only
 * receives snapshots of it. Neither the counter nor the lazy creation is locked, so calls on one
 * instance must not overlap.
 */
#pragma once

#include "Common/Disposable/DisposableList.h"
#include "Common/Environment/ITimeProvider.h"
#include "Common/Statistics/ITimeSeries.h"
#include "Common/Statistics/TimeSeriesBuilderFactory.h"
#include "Common/Statistics/TimeSeriesLookupKey.h"
#include "Pipeline/FrameTrackingUtilities.h"
#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadContainer.h"
#include "Rtp/PayloadOfFlow.h"
#include "Rtp/RtpTimestampOfFrameTrackingStrategy.h"

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <type_traits>
#include <utility>

namespace tavrin {
namespace protocol {
namespace rtp {

// Counts every RTP payload as one audio frame into the cumulative "FrameCount" series of the
// first frame's SSRC, and has the strategy record each frame's RTP time stamp with the wall-clock
// time it passed. Every payload is passed on, once. For both filter forms.
template <typename Flow>
class AudioFrameCountingFilter final : public pipeline::IPayloadFilter2<Flow> {
public:
    AudioFrameCountingFilter(
        const std::shared_ptr<RtpTimestampOfFrameTrackingStrategy>& rtpTimestampOfFrameTrackingStrategy,
        const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& rtpTimeSeriesBuilderFactory,
        const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<const pipeline::FrameTrackingUtilities>& frameTrackingUtilities)
        : rtpTimestampOfFrameTrackingStrategy_(rtpTimestampOfFrameTrackingStrategy),
          rtpTimeSeriesBuilderFactory_(rtpTimeSeriesBuilderFactory),
          timeProvider_(timeProvider),
          frameTrackingUtilities_(frameTrackingUtilities) {}

    void Print(std::ostream* stream) const override {
        *stream << "AudioFrameCountingFilter[this=" << static_cast<const void*>(this)
                << ", numberOfAudioFrames=" << numberOfAudioFrames_ << "]";
    }

    void ApplyFilter(Flow payload, const pipeline::MediaSinkHandler2<Flow>& sink) override {
        // This may refer into the container, so it must not be used after the move below; counting
        // therefore comes before the sink call.
        const std::shared_ptr<pipeline::Payload>& frame = PayloadOfFlow(payload);
        if (frame->GetMediaType() == pipeline::MediaType::kRtp) {
            Count(frame);
        }
        if constexpr (std::is_same_v<Flow, pipeline::PayloadContainer&&>) {
            // A named rvalue reference is itself an lvalue, so the container has to be moved
            // explicitly to reach the sink.
            sink(pipeline::PayloadContainer(std::move(payload)));
        } else {
            sink(payload);
        }
    }

private:
    void Count(const std::shared_ptr<pipeline::Payload>& frame) {
        if (!frameCountTimeSeries_) {
            // The low 32 bits of the identifier serve as the SSRC, written in decimal: 0x100000005
            // gives "5". A later frame with another SSRC still counts into this series.
            CreateSeries(std::to_string(frame->GetPayloadIdentifier().GetValue() & 0xffffffffu));
        }
        // Counted before asking whether a point may be added, so a skipped point loses no frame.
        // If three frames arrive and the second can't add a point, the series gets 1 and then 3.
        ++numberOfAudioFrames_;
        if (frameCountTimeSeries_->CanAddPoint()) {
            frameCountTimeSeries_->AddPoint(frameTrackingUtilities_->CreateFrameCountPoint(numberOfAudioFrames_));
        }
        // Runs for each RTP frame, including those that added no point.
        rtpTimestampOfFrameTrackingStrategy_->Execute(timeProvider_->GetSystemClockTimePoint(), frame);
    }

    // Count uses frameCountTimeSeries_ right after this returns, so the builder has to have set
    // it. The SSRC is both a label and part of the lookup key, which keeps the series of different
    // streams apart.
    void CreateSeries(const std::string& ssrc) {
        auto registration = rtpTimeSeriesBuilderFactory_->CreateTimeSeriesBuilder()
                                .WithMonitoredResourceLabel("ssrc", ssrc)
                                .WithMetricType("FrameCount")
                                .WithMonitoredResourceType("Stream")
                                .WithMetricKind(statistics::MetricKind::CUMULATIVE)
                                .WithValueType(statistics::ValueType::INT64)
                                .WithUnitType(statistics::UnitType::count)
                                .BuildTimeSeriesAndAddToRegistry(statistics::TimeSeriesLookupKey(ssrc, "FrameCount"),
                                                                 &frameCountTimeSeries_);
        // An empty registration leaves nothing to dispose of; otherwise the list takes ownership,
        // so it outlives this call.
        if (registration) {
            disposableList_.AddDisposable(std::move(registration));
        }
    }

    const std::shared_ptr<RtpTimestampOfFrameTrackingStrategy> rtpTimestampOfFrameTrackingStrategy_;
    const std::shared_ptr<const statistics::TimeSeriesBuilderFactory> rtpTimeSeriesBuilderFactory_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<const pipeline::FrameTrackingUtilities> frameTrackingUtilities_;
    // Declared before the series pointer, so on destruction the filter lets go of its series
    // reference first and the list goes afterwards.
    disposable::DisposableList disposableList_;
    std::shared_ptr<statistics::ITimeSeries> frameCountTimeSeries_;
    // Incremented before use, so the first point reports 1. It never goes back, as a cumulative
    // series needs.
    uint64_t numberOfAudioFrames_ = 0;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
