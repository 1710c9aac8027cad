#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/Statistics/ITimeSeries.h"
#include "Common/Statistics/PointFactory.h"
#include "Common/Statistics/TimeSeriesBuilderFactory.h"
#include "Common/Statistics/UnitType.h"
#include "Common/Statistics/ValueType.h"
#include "Protocol/Rtcp/IRtcpStatisticsUpdater.h"
#include "Protocol/Rtcp/RtcpStatisticsSeriesNameType.h"
#include "Protocol/Rtp/Parsing/RtpSsrc.h"
#include "Protocol/Rtp/RtpStatisticsKeyLookup.h"
#include "Protocol/Rtp/StatisticsType.h"
#include "Rtcp/IRtcpNackStatisticsLookup.h"
#include "Rtcp/RtcpSenderReportStatisticsUpdater.h"

#include <memory>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {

// Which statistics updaters each kind of RTCP pipeline has. Each call appends to *updaters and
// returns the registrations of the series it made (empty when it made none). Immutable.
class RtcpStatisticsUpdaterFactory {
public:
    using Updaters = std::vector<std::shared_ptr<IRtcpStatisticsUpdater>>;
    using Builders = std::shared_ptr<const statistics::TimeSeriesBuilderFactory>;

    RtcpStatisticsUpdaterFactory(std::shared_ptr<const statistics::PointFactory> pointFactory,
                                 std::shared_ptr<RtcpSenderReportStatisticsUpdater::Manager> manager);

    // The SRs a subscriber's leg receives.
    std::unique_ptr<disposable::IDisposable> CreateStatisticsUpdatersForDestinationSubscription(
        rtp::StatisticsType type, const Builders& builders,
        const std::shared_ptr<const rtp::RtpStatisticsKeyLookup>& keyLookup, Updaters* updaters) const;
    // The feedback a published stream's receivers send.
    std::unique_ptr<disposable::IDisposable> CreateStatisticsUpdatersForDestinationOrigin(
        rtp::StatisticsType type, const Builders& builders,
        const std::shared_ptr<const rtp::RtpStatisticsKeyLookup>& keyLookup, Updaters* updaters) const;
    // Everything a connection's RTCP source receives.
    std::unique_ptr<disposable::IDisposable> CreateStatisticsUpdatersForSource(
        rtp::StatisticsType type, const Builders& builders,
        const std::shared_ptr<const rtp::RtpStatisticsKeyLookup>& keyLookup, Updaters* updaters) const;
    // Our own notification's target bit rate and limitation reason for the SSRC.
    std::unique_ptr<disposable::IDisposable> CreateStatisticsUpdatersForSource(rtp::StatisticsType type,
                                                                               const Builders& builders,
                                                                               const rtp::parsing::RtpSsrc& ssrc,
                                                                               Updaters* updaters) const;

    // A per-SSRC gauge series "<Incoming|Outgoing>/<ssrc>", registered; the result ends it.
    static std::unique_ptr<disposable::IDisposable> CreateTimeSeries(
        const Builders& builders, RtcpStatisticsSeriesNameType name, rtp::StatisticsType type,
        statistics::UnitType unit, statistics::ValueType value, const rtp::parsing::RtpSsrc& ssrc,
        std::shared_ptr<statistics::ITimeSeries>* series);

private:
    const std::shared_ptr<const statistics::PointFactory> pointFactory_;
    const std::shared_ptr<RtcpSenderReportStatisticsUpdater::Manager> manager_;
    // Where the NACK updaters look for a stream's NACK record.
    const std::shared_ptr<const IRtcpNackStatisticsLookup> nackHolders_;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
