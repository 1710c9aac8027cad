#pragma once

#include <memory>
#include <utility>

namespace tavrin {
namespace statistics {
class TimeSeriesBuilderFactory;
}  // namespace statistics
namespace webrtc {

// Where the series of a connection's RTP streams are named: one per SDK context, over its time-series
// builder factory.
class RtpTimeSeriesBuilderFactory {
public:
    explicit RtpTimeSeriesBuilderFactory(
        std::shared_ptr<const statistics::TimeSeriesBuilderFactory> timeSeriesBuilderFactory)
        : timeSeriesBuilderFactory_(std::move(timeSeriesBuilderFactory)) {}

    const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& GetTimeSeriesBuilderFactory() const {
        return timeSeriesBuilderFactory_;
    }

private:
    const std::shared_ptr<const statistics::TimeSeriesBuilderFactory> timeSeriesBuilderFactory_;
};

}  // namespace webrtc
}  // namespace tavrin
