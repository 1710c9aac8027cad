/*
 * Counts bytes in a pipeline stage without changing what flows through it. ApplyFilter picks out
 * the payload, checks its media type and the predicate, lets Count add the bytes of the configured
 * kind and then forwards the flow to the sink. The first counted packet makes Count create the
 * time series, since the SSRC that labels it is not known earlier. From then on the running total
 * in byteCount_ is published whenever the series can take a point. BytesOfKind holds the
 * arithmetic and depends on no instance state.
 */
#pragma once

#include "Common/Disposable/DisposableList.h"
#include "Common/Statistics/ITimeSeries.h"
#include "Common/Statistics/PointFactory.h"
#include "Common/Statistics/TimeSeriesBuilderFactory.h"
#include "Common/Statistics/TimeSeriesLookupKey.h"
#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadContainer.h"
#include "Rtp/PayloadOfFlow.h"
#include "Rtp/RtpByteCountStatisticsSeriesNameType.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <type_traits>
#include <utility>

namespace tavrin {
namespace protocol {
namespace rtp {

// Adds up one kind of byte count of the RTP and SRTP packets the predicate accepts and publishes
// the total as a cumulative series named after the kind, under the first counted packet's SSRC.
// Every payload is passed on, once. For both filter forms: shared payloads and containers.
template <typename Flow>
class ByteCountStatisticUpdatingRtpStreamSource final : public pipeline::IPayloadFilter2<Flow> {
public:
    using PayloadFilter = std::conditional_t<std::is_same_v<Flow, pipeline::PayloadContainer&&>,
                                             std::function<bool(pipeline::PayloadContainer&)>,
                                             std::function<bool(const std::shared_ptr<pipeline::Payload>&)>>;

    // The predicate is moved into the stage. It must not be an empty std::function, as calling one
    // throws std::bad_function_call.
    ByteCountStatisticUpdatingRtpStreamSource(
        RtpByteCountStatisticsSeriesNameType seriesNameType,
        const std::shared_ptr<const statistics::PointFactory>& pointFactory,
        const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& rtpTimeSeriesBuilderFactory,
        PayloadFilter&& payloadFilter)
        : seriesNameType_(seriesNameType),
          pointFactory_(pointFactory),
          rtpTimeSeriesBuilderFactory_(rtpTimeSeriesBuilderFactory),
          payloadFilter_(std::move(payloadFilter)) {}

    void Print(std::ostream* stream) const override {
        *stream << "ByteCountStatisticUpdatingRtpStreamSource[StatisticsType=" << seriesNameType_ << "]";
    }

    void ApplyFilter(Flow payload, const pipeline::MediaSinkHandler2<Flow>& sink) override {
        // Refers to the payload inside the flow, so the counting has to be done before the
        // container is moved to the sink.
        const std::shared_ptr<pipeline::Payload>& counted = PayloadOfFlow(payload);
        const pipeline::MediaType type = counted->GetMediaType();
        // The media type is tested first, so the predicate is not called for anything but RTP and
        // SRTP.
        if ((type == pipeline::MediaType::kRtp || type == pipeline::MediaType::kSrtp) && payloadFilter_(payload)) {
            Count(*counted);
        }
        if constexpr (std::is_same_v<Flow, pipeline::PayloadContainer&&>) {
            // A container can have only one owner, so it is moved into a temporary that the sink
            // receives as an rvalue; a shared payload is passed on by reference.
            sink(pipeline::PayloadContainer(std::move(payload)));
        } else {
            sink(payload);
        }
    }

    // Includes bytes not yet published. The total is a plain integer without a lock, so read it on
    // the thread that runs the filter.
    uint64_t GetByteCount() const { return byteCount_; }

    // The bytes of the kind in one packet; headers and footer beyond the data count as none of
    // its payload part.
    static uint64_t BytesOfKind(RtpByteCountStatisticsSeriesNameType kind, const pipeline::Payload& payload) {
        // Whichever form the packet holds its bytes in: packets received and sent on hold them as Buffer2.
        const uint64_t size =
            payload.HasMediaDataAsBuffer2() ? payload.GetBuffer2().GetTotalSize() : payload.GetMediaData()->GetSize();
        const pipeline::rtp::RtpPayloadInfo& info = payload.GetPayloadInfo().GetRtpInfo();
        // Widened to 64 bits before the addition. For a 1200-byte packet with a 12-byte header, an
        // 8-byte extension and a 10-byte footer, header is 20, overhead is 30 and the payload part
        // is 1170.
        const uint64_t header = uint64_t{info.headerSize} + info.extensionHeaderSize;
        const uint64_t overhead = header + info.footerSize;
        // Sizes are unsigned, so a packet shorter than its stated overhead yields 0 here instead
        // of wrapping round to a huge count.
        const uint64_t payloadPart = size > overhead ? size - overhead : 0;
        switch (kind) {
            // Media, FEC and payload kinds share one formula. What separates them is the predicate
            // given to the stage and the series name, not this switch.
            case RtpByteCountStatisticsSeriesNameType::MediaBytesSent:
            case RtpByteCountStatisticsSeriesNameType::MediaBytesReceived:
            case RtpByteCountStatisticsSeriesNameType::FecBytesSent:
            case RtpByteCountStatisticsSeriesNameType::FecBytesReceived:
            case RtpByteCountStatisticsSeriesNameType::PayloadBytesSent:
            case RtpByteCountStatisticsSeriesNameType::PayloadBytesReceived:
                return payloadPart;
            case RtpByteCountStatisticsSeriesNameType::HeaderBytesSent:
            case RtpByteCountStatisticsSeriesNameType::HeaderBytesReceived:
                return header;
            case RtpByteCountStatisticsSeriesNameType::FooterBytesSent:
            case RtpByteCountStatisticsSeriesNameType::FooterBytesReceived:
                return info.footerSize;
            case RtpByteCountStatisticsSeriesNameType::RtpBytesSent:
            case RtpByteCountStatisticsSeriesNameType::RtpBytesReceived:
                return size;
        }
        // Reached for a kind that has no case above; it then adds nothing to the total.
        return 0;
    }

private:
    // The total grows before the series is asked whether it can take a point, so a skipped point
    // loses no bytes. If packets of 100 and 200 bytes arrive and the first point is refused, the
    // next one carries 300.
    void Count(const pipeline::Payload& payload) {
        if (!byteCountTimeSeries_) {
            CreateSeries(static_cast<uint32_t>(payload.GetPayloadIdentifier().GetValue() & 0xffffffffu));
        }
        byteCount_ += BytesOfKind(seriesNameType_, payload);
        if (byteCountTimeSeries_->CanAddPoint()) {
            byteCountTimeSeries_->AddPoint(pointFactory_->CreatePointBuilder()
                                               .WithMetricKind(statistics::MetricKind::CUMULATIVE)
                                               .WithUnsignedIntegerStatsValue(byteCount_)
                                               .BuildPoint());
        }
    }

    // Runs while byteCountTimeSeries_ is empty. Packets with another SSRC that are counted later
    // still go into this series, under the first one's label.
    void CreateSeries(uint32_t ssrc) {
        const std::string ssrcText = std::to_string(ssrc);
        const std::string name = GetSeriesName(seriesNameType_);
        auto registration = rtpTimeSeriesBuilderFactory_->CreateTimeSeriesBuilder()
                                .WithMonitoredResourceLabel("ssrc", ssrcText)
                                .WithMetricType(name)
                                .WithMonitoredResourceType("Stream")
                                .WithMetricKind(statistics::MetricKind::CUMULATIVE)
                                .WithValueType(statistics::ValueType::INT64)
                                .WithUnitType(statistics::UnitType::count)
                                .BuildTimeSeriesAndAddToRegistry(statistics::TimeSeriesLookupKey(ssrcText, name),
                                                                 &byteCountTimeSeries_);
        // The registration is kept with the stage, because dropping it at the end of this method
        // would not leave it alive for the points that follow.
        if (registration) {
            disposableList_.AddDisposable(std::move(registration));
        }
    }

    const RtpByteCountStatisticsSeriesNameType seriesNameType_;
    const std::shared_ptr<const statistics::PointFactory> pointFactory_;
    // Declared before byteCountTimeSeries_, so on destruction the stage lets go of its series
    // pointer first and of the registration afterwards.
    disposable::DisposableList disposableList_;
    const std::shared_ptr<const statistics::TimeSeriesBuilderFactory> rtpTimeSeriesBuilderFactory_;
    const PayloadFilter payloadFilter_;
    std::shared_ptr<statistics::ITimeSeries> byteCountTimeSeries_;
    uint64_t byteCount_ = 0;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
