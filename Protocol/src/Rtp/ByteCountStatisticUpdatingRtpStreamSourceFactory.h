/*
 * Builds byte-counting stages for either flow form, so that callers supply just the kind, the
 * series builder factory and, if wanted, a predicate. The overload without a predicate calls the
 * other one with a predicate that accepts everything, which leaves a single place where stages are
 * constructed.
 */
#pragma once

#include "Common/Statistics/PointFactory.h"
#include "Common/Statistics/TimeSeriesBuilderFactory.h"
#include "Rtp/ByteCountStatisticUpdatingRtpStreamSource.h"
#include "Rtp/RtpByteCountStatisticsSeriesNameType.h"

#include <memory>
#include <utility>

namespace tavrin {
namespace protocol {
namespace rtp {

// Makes byte-counting stages over one point factory.
class ByteCountStatisticUpdatingRtpStreamSourceFactory {
public:
    explicit ByteCountStatisticUpdatingRtpStreamSourceFactory(
        const std::shared_ptr<const statistics::PointFactory>& pointFactory)
        : pointFactory_(pointFactory) {}

    // Counts every RTP and SRTP packet.
    template <typename Flow>
    std::shared_ptr<ByteCountStatisticUpdatingRtpStreamSource<Flow>> CreateByteCountStatisticUpdatingRtpStreamSource(
        RtpByteCountStatisticsSeriesNameType type,
        const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& rtpTimeSeriesBuilderFactory) const {
        // Naming the PayloadFilter type makes a temporary that binds to the rvalue parameter of
        // the longer overload. The generic lambda fits both flow forms, as const auto& accepts a
        // container as well as a shared payload.
        return CreateByteCountStatisticUpdatingRtpStreamSource<Flow>(
            type, rtpTimeSeriesBuilderFactory,
            typename ByteCountStatisticUpdatingRtpStreamSource<Flow>::PayloadFilter([](const auto&) { return true; }));
    }

    // Counts the RTP and SRTP packets the predicate accepts.
    template <typename Flow>
    std::shared_ptr<ByteCountStatisticUpdatingRtpStreamSource<Flow>> CreateByteCountStatisticUpdatingRtpStreamSource(
        RtpByteCountStatisticsSeriesNameType type,
        const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& rtpTimeSeriesBuilderFactory,
        typename ByteCountStatisticUpdatingRtpStreamSource<Flow>::PayloadFilter&& payloadFilter) const {
        // Each call returns a new stage with its own total and series; the point factory is the
        // part they share.
        return std::make_shared<ByteCountStatisticUpdatingRtpStreamSource<Flow>>(
            type, pointFactory_, rtpTimeSeriesBuilderFactory, std::move(payloadFilter));
    }

private:
    const std::shared_ptr<const statistics::PointFactory> pointFactory_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
