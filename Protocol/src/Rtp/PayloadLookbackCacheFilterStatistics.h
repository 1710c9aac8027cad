#pragma once

#include "Common/Disposable/DisposableList.h"
#include "Common/Statistics/ITimeSeries.h"
#include "Common/Statistics/PointFactory.h"
#include "Common/Statistics/TimeSeriesBuilderFactory.h"
#include "Protocol/Rtp/Parsing/RtpSsrc.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace disposable {
class DisposableFactory;
}
namespace protocol {
namespace rtp {

// Counts the resend requests a look-back cache refused because the packet was too old, in the
// series "NackCountForExpiredPacket" under the stream's SSRC. The series stays registered as long
// as this object lives; without a time-series builder factory the count is kept without a series.
class PayloadLookbackCacheFilterStatistics {
public:
    static const char* const kNackCountForExpiredPacket;

    PayloadLookbackCacheFilterStatistics(
        const std::shared_ptr<const statistics::PointFactory>& pointFactory,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory, const parsing::RtpSsrc& ssrc,
        const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory);

    void AddNewNackCountForExpiredPacket();

private:
    const std::shared_ptr<const statistics::PointFactory> pointFactory_;
    disposable::DisposableList disposables_;
    std::shared_ptr<statistics::ITimeSeries> nackCountForExpiredPacketSeries_;
    uint64_t nackCountForExpiredPacket_ = 0;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
